#include "signer.h"

#include <windows.h>

#include "corvid/base/codepage.h"

namespace {

std::wstring Wide(const std::string &utf8) { return WideText(utf8, CODEPAGE_UTF8); }

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring &arg)
{
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

int RunProgram(const std::vector<std::string> &args, std::string &error)
{
    std::wstring line;
    for (const std::string &a : args)
        line += (line.empty() ? L"" : L" ") + Quoted(Wide(a));
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        error = "cannot start " + args[0] + " (error " + std::to_string(GetLastError()) + "; is it on the search path?)";
        return -1;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
}
