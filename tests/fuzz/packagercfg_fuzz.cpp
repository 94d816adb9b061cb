// Arbitrary bytes as setup.cfg, as order.cfg and as every distributor file for the
// packager's checks, read as Windows-1252 and as UTF-8: every message has a line inside
// the text (or 0) and a text, and nothing fails hard.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "cfgcheck.h"
#include "ordercheck.h"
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
    auto check = [&](const std::vector<CFGMESSAGE> &messages) {
        for (const CFGMESSAGE &m : messages) {
            if (m.Line < 0 || m.Line > lines || m.Text.empty()) {
                fprintf(stderr, "packagercfg_fuzz: message on line %d of %d: %s\n", m.Line, lines, m.Text.c_str());
                abort();
            }
        }
    };
    std::string ansi;
    for (bool utf8 : {false, true}) {
        facts.Utf8 = utf8;
        check(CheckSetupCfg(bytes, facts, &ansi));
        ORDERFACTS order;
        order.Utf8 = utf8;
        order.Suffixes = facts.Suffixes;
        order.Read = [&](const std::string &, STRING &content) {
            content = bytes;
            return true;
        };
        for (const ORDERFILE &f : CheckOrderFolder(order))
            check(f.Messages);
    }
    return 0;
}
