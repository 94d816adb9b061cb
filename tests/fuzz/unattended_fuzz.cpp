// Arbitrary command lines for the unattended mode: parsing never fails silently (an
// option it refused always says why) and a refused line never reads as quiet defaults.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/core/unattended.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> args(1, "setup.exe");
    std::string cur;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += (char)data[i];
        }
    }
    args.push_back(cur);
    UNATTENDED::OPTIONS o = UNATTENDED::Parse(args);
    if (UNATTENDED::QuietRequested(args) && o.Error.empty() && !o.Quiet) {
        fprintf(stderr, "unattended_fuzz: /QUIET read but not set\n");
        abort();
    }
    UNATTENDED::DefaultLogName("C:\\temp", o.Dir);
    return 0;
}
