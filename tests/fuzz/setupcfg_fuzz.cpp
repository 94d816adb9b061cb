// Arbitrary bytes as setup.cfg: language variants keep every plain key and drop the
// dotted ones; versions order consistently; licence line ends come out as CR LF only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/base/stringarray.h"
#include "setup/core/setupcfg.h"

namespace {

void Quiet(const char *, const char *, int, const char *) {}

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "setupcfg_fuzz: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetAssertHook(Quiet);
    STRING text;
    text.Make((int)size, data);
    STRINGARRAY table(text);
    DYNARRAY before(table.Keys);
    const char *suffixes[] = {".ger", ".eng", ".fra", ".hun", "."};
    const char *suffix = suffixes[size % 5];
    SETUPCFG::ApplyLanguageVariants(table, suffix);
    // Plain keys stay; a dotted one stays only where a variant of it (one more suffix)
    // gave it a value: the walk covers the keys as they were, not the ones it makes.
    for (int i = 0; i < before.Count(); i++) {
        STRING key = *before.Get(i);
        if (key.IsNull() || key.StrLen == 0 || memchr(key.Buffer, 0, (size_t)key.StrLen))
            continue;
        if (key.Pos(".") < 0) {
            Check(table.HasKey(key.Buffer), "a plain key was lost");
            continue;
        }
        STRING variant(key);
        variant.Append(suffix);
        bool made = false;
        for (int j = 0; j < before.Count() && !made; j++)
            made = StrICmp(before.Get(j)->Buffer, variant.Buffer, 1) == 0;
        Check(made || !table.HasKey(key.Buffer), "a dotted key survived");
    }

    // Every pair of values orders the same both ways, and each equals itself.
    int n = table.Values.Count() < 8 ? table.Values.Count() : 8;
    for (int i = 0; i < n; i++) {
        STRING a = *table.Values.Get(i);
        a.NotNull();
        Check(SETUPCFG::CompareVersions(a.Buffer, a.Buffer) == 0, "a version differs from itself");
        for (int j = 0; j < n; j++) {
            STRING b = *table.Values.Get(j);
            b.NotNull();
            Check(SETUPCFG::CompareVersions(a.Buffer, b.Buffer) == -SETUPCFG::CompareVersions(b.Buffer, a.Buffer),
                  "version order not antisymmetric");
        }
    }

    STRING lines = SETUPCFG::NormaliseLineEnds(text);
    for (int i = 0; i < lines.StrLen; i++)
        if (lines.Buffer[i] == '\n')
            Check(i > 0 && lines.Buffer[i - 1] == '\r', "a line feed without carriage return");
    SETUPCFG::FirstLine(text);
    SETUPCFG::StripTrailingBackslash(text);
    SETUPCFG::ReplacePlaceholder(text, "$PROGRAM", "Demo $PROGRAM");
    SetAssertHook(nullptr);
    return 0;
}
