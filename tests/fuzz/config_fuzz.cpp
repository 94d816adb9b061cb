// Arbitrary bytes as configuration text: parsing never fails hard, and every table
// written as text reads back as the same table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corvid/base/arvex.h"
#include "corvid/base/stringarray.h"

namespace {

void Quiet(const char *, const char *, int, const char *) {}

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "config_fuzz: %s\n", what);
        abort();
    }
}

bool Same(const STRING &a, const STRING &b)
{
    if (a.IsNull() != b.IsNull() || a.StrLen != b.StrLen)
        return false;
    if ((a.Flags & STRINGFLAG_BINARY) != (b.Flags & STRINGFLAG_BINARY))
        return false;
    return a.StrLen == 0 || memcmp(a.Buffer, b.Buffer, static_cast<size_t>(a.StrLen)) == 0;
}

bool SameTable(STRINGARRAY &a, STRINGARRAY &b)
{
    if (a.Handle != b.Handle || !Same(a.Key, b.Key))
        return false;
    int n = a.Keys.Count();
    if (n != b.Keys.Count() || n != a.Values.Count() || n != b.Values.Count())
        return false;
    for (int i = 0; i < n; i++) {
        if (!Same(*a.Keys.Get(i), *b.Keys.Get(i)) || !Same(*a.Values.Get(i), *b.Values.Get(i)))
            return false;
    }
    return true;
}

// Through text, and with ondisk also through the bytes a file would hold.
void CheckRoundTrip(STRINGARRAY &t, bool ondisk)
{
    STRING text = t.ToText();
    STRINGARRAY back(text);
    Check(SameTable(t, back), "ToText does not read back as the same table");
    if (ondisk) {
        STRINGARRAY fromfile(TextFromDisk(TextToDisk(text)));
        Check(SameTable(t, fromfile), "the file form does not read back as the same table");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetAssertHook(&Quiet);
    STRING input;
    input.Make(static_cast<int>(size), data);

    // As text, and as the bytes of a file.
    // Text that never was a file may hold keys with Ctrl-Z, which a file cannot.
    STRINGARRAY parsed(input);
    CheckRoundTrip(parsed, false);
    STRINGARRAY fromdisk(TextFromDisk(input));
    CheckRoundTrip(fromdisk, true);

    // The codecs alone.
    STRING unescaped = input.Unescape(0);
    Check(Same(unescaped.Escape("={}").Unescape(0), unescaped), "Escape does not invert Unescape");
    input.Unescape(1);
    STRING decoded = input.FromBase64();
    STRING again = decoded.ToBase64(0).FromBase64();
    Check(again.StrLen == decoded.StrLen &&
              (decoded.StrLen == 0 || memcmp(again.Buffer, decoded.Buffer, static_cast<size_t>(decoded.StrLen)) == 0),
          "FromBase64 does not invert ToBase64");

    // A table filled the way programs fill one: the input's lines as keys and values.
    STRINGARRAY built;
    STRING *last = nullptr;
    for (int n = 0;; n++) {
        STRING line = input.Line(n);
        if (line.IsNull() || n > 64)
            break;
        if (n % 2 == 0) {
            last = built.Get(line.Buffer);
        } else if (last) {
            *last = line;
            if (line.StrLen & 1)
                last->Flags |= STRINGFLAG_BINARY;
            else
                last->Flags &= ~STRINGFLAG_BINARY;
        }
    }
    for (int i = 0; i < built.Values.Count(); i++)
        built.Values.Get(i)->NotNull();
    if (size > 0) {
        built.Handle = static_cast<int8_t>(data[0]);
        built.Key = input.Line(1);
    }
    CheckRoundTrip(built, true);
    return 0;
}
