// launch and kill: starting a program under test so that its Windows process id and full
// exit code are known to the shell, and ending it.
#include "command.h"

namespace {

// Quotes one argument so CommandLineToArgvW and the C runtime give it back unchanged.
std::wstring QuoteArg(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t ch : arg) {
        if (ch == L'\\') {
            backslashes++;
            continue;
        }
        if (ch == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

void AppendInfo(const std::wstring& path, const std::wstring& line)
{
    if (path.empty()) return;
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail(L"cannot write " + path);
    std::string bytes(line.begin(), line.end());
    bytes += "\n";
    DWORD written;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(h);
}

const wchar_t kDesktops[] = L"Software\\Wine\\Explorer\\Desktops";

// Wine makes a named desktop a virtual one, framed, of the size configured for it.
void ConfigureDesktop(const std::wstring& name, const std::wstring& size)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktops, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        Fail(L"cannot configure desktop " + name);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, (const BYTE*)size.c_str(),
                   (DWORD)((size.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// Each test run names a desktop of its own: do not let their settings pile up.
void ForgetDesktop(const std::wstring& name)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDesktops, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
}

}  // namespace

int RunLaunch(const Command& c)
{
    if (c.rest.empty()) Fail(L"needs -- PROGRAM [ARGS...]", 2);
    std::wstring cmdline;
    for (const std::wstring& a : c.rest) cmdline += (cmdline.empty() ? L"" : L" ") + QuoteArg(a);

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring desktop;
    if (c.has(L"desktop")) {
        desktop = c.value(L"desktop");
        size_t comma = desktop.find(L',');
        std::wstring size = comma == std::wstring::npos ? L"1024x768" : desktop.substr(comma + 1);
        desktop = desktop.substr(0, comma);
        ConfigureDesktop(desktop, size);
        si.lpDesktop = &desktop[0];
    }
    std::wstring info = c.has(L"info") ? c.value(L"info") : L"";

    PROCESS_INFORMATION pi;
    if (!CreateProcessW(nullptr, &cmdline[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        Fail(L"cannot start " + cmdline + L" (error " + std::to_wstring(GetLastError()) + L")");
    CloseHandle(pi.hThread);
    // The program's file name tells it apart from a later process that gets its id.
    std::wstring exe = c.rest[0].substr(c.rest[0].find_last_of(L"\\/:") + 1);
    AppendInfo(info, L"exe=" + exe);
    AppendInfo(info, L"pid=" + std::to_wstring(pi.dwProcessId));
    WaitForSingleObject(pi.hProcess, INFINITE);
    // Wine's explorer may read the size again while the program runs: forget it only now.
    if (!desktop.empty()) ForgetDesktop(desktop);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    AppendInfo(info, L"exit=" + std::to_wstring(code));
    return (int)code;
}

int RunKill(const Command& c)
{
    DWORD pid = c.window.pid;
    if (!pid) Fail(L"needs --pid", 2);
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h) Fail(L"no process " + std::to_wstring(pid));
    UINT code = c.has(L"exit-code") ? (UINT)c.number(L"exit-code") : 1;
    BOOL ok = TerminateProcess(h, code);
    if (ok) WaitForSingleObject(h, c.timeout);
    CloseHandle(h);
    if (!ok) Fail(L"cannot end process " + std::to_wstring(pid));
    return 0;
}

// Wine's desktop process ends soon after the desktop's last program, and the next program
// that needs it starts it again, handing down its own standard handles: a test's output
// pipe then stays open until the desktop is idle again. Holding the desktop for a whole
// session keeps the one started with it.
int RunHold(const Command& c)
{
    GetDesktopWindow();
    AppendInfo(c.has(L"info") ? c.value(L"info") : L"", L"ready");
    Sleep(INFINITE);
    return 0;
}
