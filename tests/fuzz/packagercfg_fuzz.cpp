// Arbitrary bytes as setup.cfg for the packager's checks: every message has a line
// inside the text (or 0) and a text, and nothing fails hard.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "cfgcheck.h"
#include "corvid/base/arvex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::set<std::string> setup = {"setup.exe", "setupenglish.dll", "ad.cfg"};
    CFGFACTS facts;
    facts.ArchiveNames = {"prog.exe", "docs/\xc3\x9c" "ber.txt", "empty/"};
    facts.SetupHas = [](const std::string &name) { return setup.count(name) > 0; };
    facts.Suffixes = {".eng", ".ger"};
    STRING bytes;
    bytes.Make(static_cast<int>(size), data);
    int lines = 1;
    for (size_t i = 0; i < size; i++)
        lines += data[i] == '\n';
    for (const CFGMESSAGE &m : CheckSetupCfg(bytes, facts)) {
        if (m.Line < 0 || m.Line > lines || m.Text.empty()) {
            fprintf(stderr, "packagercfg_fuzz: message on line %d of %d: %s\n", m.Line, lines, m.Text.c_str());
            abort();
        }
    }
    return 0;
}
