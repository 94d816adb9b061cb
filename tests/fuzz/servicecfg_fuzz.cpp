// Arbitrary bytes as service.cfg for the check service.exe and the packager make: every
// message has a line inside the text (or 0) and a text in both languages, nothing fails
// hard, and a file the check passes loads into a table without a condition report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "corvid/base/arvex.h"
#include "corvid/base/dynarray.h"
#include "corvid/base/stringarray.h"
#include "service/servicecfgcheck.h"

namespace {
int Reports = 0;
void Count(const char *, const char *, int, const char *) { Reports++; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetAssertHook(Count);
    STRING bytes;
    bytes.Make(static_cast<int>(size), data);
    int lines = 1;
    for (size_t i = 0; i < size; i++)
        lines += data[i] == '\n';
    std::vector<SERVICECFGMESSAGE> messages = CheckServiceCfg(bytes);
    for (const SERVICECFGMESSAGE &m : messages) {
        if (m.Line < 0 || m.Line > lines || m.Text.empty() || m.German.empty()) {
            fprintf(stderr, "servicecfg_fuzz: message on line %d of %d: %s\n", m.Line, lines, m.Text.c_str());
            abort();
        }
    }
    if (!ServiceCfgHasError(messages)) {
        Reports = 0;
        STRINGARRAY table(TextFromDisk(bytes));
        if (Reports) {
            fprintf(stderr, "servicecfg_fuzz: a file the check passed made the table report %d conditions\n", Reports);
            abort();
        }
    }
    return 0;
}
