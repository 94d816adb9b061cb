#include "corvid/base/codepage.h"

#include <windows.h>

namespace {

UINT Win32CodePage(CODEPAGE codepage) { return codepage == CODEPAGE_UTF8 ? CP_UTF8 : CP_ACP; }

}  // namespace

std::wstring WideText(const char *text, size_t length, CODEPAGE from)
{
    if (!text || length == 0)
        return std::wstring();
    UINT cp = Win32CodePage(from);
    int n = MultiByteToWideChar(cp, 0, text, int(length), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(cp, 0, text, int(length), &out[0], n);
    return out;
}

std::wstring WideText(const std::string &text, CODEPAGE from) { return WideText(text.data(), text.size(), from); }

std::string NarrowText(const wchar_t *text, size_t length, CODEPAGE to)
{
    if (!text || length == 0)
        return std::string();
    UINT cp = Win32CodePage(to);
    int n = WideCharToMultiByte(cp, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(cp, 0, text, int(length), &out[0], n, nullptr, nullptr);
    return out;
}

std::string NarrowText(const std::wstring &text, CODEPAGE to) { return NarrowText(text.data(), text.size(), to); }

std::string AnsiFromUtf8(const std::string &text)
{
    std::string ansi = NarrowText(WideText(text, CODEPAGE_UTF8), CODEPAGE_ANSI);
    return ansi.empty() ? text : ansi;
}
