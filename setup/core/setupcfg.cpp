#include "setup/core/setupcfg.h"

#include <cctype>
#include <cstring>
#include <string>

namespace SETUPCFG {

void ApplyLanguageVariants(STRINGARRAY &table, const char *suffix)
{
    // Walk a copy: deleting and creating keys reorders the table under us.
    DYNARRAY keys(table.Keys);
    size_t sl = suffix ? strlen(suffix) : 0;
    for (int i = 0; i < keys.Count(); i++) {
        STRING key = *keys.Get(i);
        if (key.IsNull() || key.Pos(".") < 0)
            continue;
        if (sl > 0 && (size_t)key.StrLen > sl && StrICmp(key.Buffer + key.StrLen - sl, suffix, 1) == 0) {
            STRING value = *table.Get(key.Buffer);
            STRING base = key.Left(key.StrLen - (int)sl);
            *table.Get(base.Buffer) = value;
        }
        table.DeleteKey(key.Buffer);
    }
}

namespace {

// The next dotted field from *p; *p moves past its ".".
STRING NextField(const char *&p)
{
    const char *start = p;
    while (*p && *p != '.')
        p++;
    STRING f;
    f.Make((int)(p - start), start);
    if (*p == '.')
        p++;
    return f;
}

bool IsNumber(const STRING &s)
{
    if (s.StrLen == 0)
        return false;
    for (int i = 0; i < s.StrLen; i++)
        if (!isdigit((unsigned char)s.Buffer[i]))
            return false;
    return true;
}

int CompareNumbers(const STRING &a, const STRING &b)
{
    // Digits only, of any length: leading zeros off, then length, then digit by digit.
    const char *x = a.Buffer, *y = b.Buffer;
    while (*x == '0' && x[1])
        x++;
    while (*y == '0' && y[1])
        y++;
    size_t lx = strlen(x), ly = strlen(y);
    if (lx != ly)
        return lx < ly ? -1 : 1;
    int c = strcmp(x, y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

int CompareVersions(const char *a, const char *b)
{
    const char *p = a ? a : "";
    const char *q = b ? b : "";
    while (*p || *q) {
        STRING fa = NextField(p);
        STRING fb = NextField(q);
        fa.NotNull();
        fb.NotNull();
        int c;
        if (IsNumber(fa) && IsNumber(fb))
            c = CompareNumbers(fa, fb);
        else if (fa.StrLen == 0 && IsNumber(fb))
            c = CompareNumbers(STRING("0"), fb);
        else if (fb.StrLen == 0 && IsNumber(fa))
            c = CompareNumbers(fa, STRING("0"));
        else
            c = StrICmp(fa.Buffer, fb.Buffer, 1);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

CHOICE ChooseInstallation(bool earlier, const char *installed, const char *appversion, const char *current)
{
    CHOICE c;
    c.Value = current ? current : "0";
    if (!earlier) {
        c.RepairEnabled = c.UpdateEnabled = false;
        return c;
    }
    c.RepairEnabled = c.UpdateEnabled = true;
    int order = CompareVersions(installed, appversion);
    if (order < 0) {
        c.Value = "2";
        c.RepairEnabled = false;
    } else if (order == 0) {
        c.Value = "1";
        c.UpdateEnabled = false;
    }
    return c;
}

STRING DefaultInstallPath(const char *installpath, const char *programfiles)
{
    STRING value(installpath);
    value.NotNull();
    if (value.StrLen > 0 && value.Buffer[0] == '*')
        return value.Mid(1);
    STRING path(programfiles);
    path.NotNull();
    return path.Append(value);
}

STRING NormaliseLineEnds(const STRING &text)
{
    if (text.IsNull())
        return text;
    // Byte by byte, so a NUL inside the file cannot hide the line ends behind it.
    std::string out;
    out.reserve((size_t)text.StrLen + (size_t)text.StrLen / 8);
    for (int i = 0; i < text.StrLen; i++) {
        char c = text.Buffer[i];
        if (c == '\r' && i + 1 < text.StrLen && text.Buffer[i + 1] == '\n')
            continue;
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    STRING t;
    t.Make((int)out.size(), out.data());
    return t;
}

STRING ReplacePlaceholder(const STRING &text, const char *from, const char *to)
{
    STRING t(text);
    if (!t.IsNull())
        t.Replace(from, to ? to : "", 1);
    return t;
}

STRING FirstLine(const STRING &text)
{
    if (text.IsNull())
        return STRING("");
    int n = 0;
    while (n < text.StrLen && text.Buffer[n] != '\r' && text.Buffer[n] != '\n')
        n++;
    return text.Left(n);
}

STRING StripTrailingBackslash(const STRING &path)
{
    STRING p(path);
    if (p.StrLen > 0 && p.Buffer[p.StrLen - 1] == '\\')
        p.Truncate(p.StrLen - 1);
    return p;
}

const char *LicenseFile(int licencelanguage)
{
    if (licencelanguage == 49)
        return "LIZENZ.TXT";
    if (licencelanguage == 12)
        return "LICENSEFR.TXT";
    return "LICENSE.TXT";
}

}  // namespace SETUPCFG

SETUPCFG::CFGPROBLEM SETUPCFG::ConfigProblem(const char *bytes, size_t size, bool hasappname)
{
    if (size == 0)
        return CFG_EMPTY;
    if (size >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return CFG_UTF16;
    if (memchr(bytes, 0, size))
        return CFG_NOTTEXT;
    return hasappname ? CFG_FINE : CFG_NOAPPNAME;
}

const char *SETUPCFG::ConfigProblemText(CFGPROBLEM problem)
{
    switch (problem) {
    case CFG_EMPTY: return "setup.cfg is empty";
    case CFG_UTF16: return "setup.cfg is UTF-16 text; it must be in the ANSI code page";
    case CFG_NOTTEXT: return "setup.cfg is not a text file (it holds NUL bytes)";
    case CFG_NOAPPNAME: return "setup.cfg names no AppName";
    case CFG_FINE: break;
    }
    return "";
}

size_t SETUPCFG::LongestInstalledPath(size_t destinationlength, size_t longestname)
{
    // "setuphungarian.dll", the longest of the uninstaller's files beside setup.exe.
    const size_t own = 18;
    return destinationlength + 1 + (longestname > own ? longestname : own);
}
