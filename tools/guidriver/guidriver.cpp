// guidriver: drives the windows of another program from outside, as a user would, for
// black-box tests under Wine. One or more commands per invocation; see README.md.
#include "command.h"
#include "deliver.h"

#include <shellapi.h>

#include <set>

namespace {

const wchar_t kUsage[] =
    L"usage: guidriver COMMAND [options] [COMMAND [options]]...\n"
    L"commands: wait-window wait-gone text state items checks page click settext select msgbox\n"
    L"          close key\n"
    L"          list-windows list-controls list-processes redraw launch kill hold\n"
    L"window:   --window|--title TEXT  --title-has TEXT  --class NAME  --exe NAME  --pid N\n"
    L"          --parent-pid N\n"
    L"          (a command without them uses the previous command's window)\n"
    L"control:  --id N  --ctl-class NAME  --ctl-text TEXT\n"
    L"values:   --text T  --index N  --string S  --expect V  --expect-has T  --answer A\n"
    L"          --expect-text T  --vk KEY  --timeout MS  --desktop NAME  --info FILE  --hidden\n"
    L"          launch [--desktop NAME[,WxH]] [--info FILE] -- PROGRAM [ARGS...]\n"
    L"          hold [--info FILE]\n";

const std::set<std::wstring> kCommands = {
    L"wait-window", L"wait-gone", L"text",  L"state",        L"items",         L"checks",  L"page", L"click",
    L"settext",     L"select",    L"msgbox", L"close",       L"key",           L"list-windows",
    L"list-controls", L"list-processes", L"redraw", L"launch", L"kill", L"hold",
};

const std::set<std::wstring> kValueOptions = {
    L"text", L"index", L"string", L"expect", L"expect-has", L"answer", L"expect-text",
    L"vk",   L"info",  L"desktop", L"exit-code",
};

void WriteUtf8(HANDLE h, const std::wstring& s)
{
    DWORD mode;
    if (GetConsoleMode(h, &mode)) {
        DWORD written;
        WriteConsoleW(h, s.c_str(), (DWORD)s.size(), &written, nullptr);
        return;
    }
    int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), (int)s.size(), &bytes[0], n, nullptr, nullptr);
    DWORD written;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
}

DWORD DefaultTimeout()
{
    wchar_t buf[32];
    long ms;
    if (GetEnvironmentVariableW(L"GUIDRIVER_TIMEOUT", buf, 32) && ParseNumber(buf, ms) && ms > 0)
        return (DWORD)ms;
    return 10000;
}

// Splits argv into commands; a command's window options carry over to the next command.
std::vector<Command> Parse(int argc, wchar_t** argv)
{
    std::vector<Command> commands;
    WindowMatch lastWindow;
    DWORD timeout = DefaultTimeout();
    int i = 1;
    while (i < argc) {
        Command c;
        c.name = argv[i++];
        if (!kCommands.count(c.name)) Fail(L"unknown command \"" + c.name + L"\"\n" + kUsage, 2);
        c.timeout = timeout;
        bool ownWindow = false;
        while (i < argc && !kCommands.count(argv[i])) {
            std::wstring opt = argv[i++];
            if (opt == L"--") {
                while (i < argc) c.rest.push_back(argv[i++]);
                break;
            }
            if (opt == L"--hidden") {
                c.hidden = true;
                continue;
            }
            if (opt.compare(0, 2, L"--") != 0 || i >= argc)
                Fail(c.name + L": option \"" + opt + L"\" without a value or not an option", 2);
            std::wstring key = opt.substr(2), val = argv[i++];
            long n = 0;
            bool isNumber = ParseNumber(val, n);
            if (key == L"window" || key == L"title") c.window.title = val, ownWindow = true;
            else if (key == L"title-has") c.window.titleHas = val, ownWindow = true;
            else if (key == L"class") c.window.cls = val, ownWindow = true;
            else if (key == L"exe") c.window.exe = val, ownWindow = true;
            else if (key == L"pid" && isNumber) c.window.pid = (DWORD)n, ownWindow = true;
            else if (key == L"parent-pid" && isNumber) c.window.parentPid = (DWORD)n, ownWindow = true;
            else if (key == L"id" && isNumber) c.control.hasId = true, c.control.id = (int)n;
            else if (key == L"ctl-class") c.control.cls = val;
            else if (key == L"ctl-text") c.control.text = val;
            else if (key == L"timeout" && isNumber && n >= 0) c.timeout = (DWORD)n;
            else if (kValueOptions.count(key)) c.values[key] = val;
            else Fail(c.name + L": bad option \"" + opt + L" " + val + L"\"\n" + kUsage, 2);
        }
        // These look at everything unless told otherwise.
        if (c.name == L"list-windows" || c.name == L"list-processes" || c.name == L"redraw" ||
            c.name == L"launch" || c.name == L"kill" || c.name == L"hold") {
            if (!ownWindow) c.window = WindowMatch();
        } else if (ownWindow) {
            lastWindow = c.window;
        } else if (c.name == L"msgbox") {
            // A message box has a title of its own: keep only which process it belongs to.
            c.window.pid = lastWindow.pid;
            c.window.exe = lastWindow.exe;
            c.window.parentPid = lastWindow.parentPid;
        } else {
            c.window = lastWindow;
        }
        commands.push_back(c);
    }
    return commands;
}

std::wstring g_desktopName;  // the desktop asked for, found or not

void OpenDesktop(const std::wstring& name)
{
    g_desktopName = name;
    g_desktop = OpenDesktopW(name.c_str(), 0, FALSE, GENERIC_ALL);
}

int Run(const Command& c)
{
    if (c.name == L"launch") return RunLaunch(c);
    if (c.name == L"kill") return RunKill(c);
    if (c.name == L"hold") return RunHold(c);
    if (c.name == L"list-processes") return RunGuiCommand(c);
    if (c.has(L"desktop")) OpenDesktop(c.value(L"desktop"));
    // The desktop appears only with its first program, which may still be starting on a
    // loaded machine; Wine removes it again soon after its last program ends.
    if (!g_desktopName.empty() && !g_desktop) {
        if (c.name == L"wait-gone") return 0;
        DWORD start = GetTickCount();
        while (!g_desktop && GetTickCount() - start < c.timeout) {
            Sleep(100);
            g_desktop = OpenDesktopW(g_desktopName.c_str(), 0, FALSE, GENERIC_ALL);
        }
        if (!g_desktop) Fail(L"no desktop \"" + g_desktopName + L"\" (have its programs ended?)");
    }
    // Visibility and focus are judged against the thread's own desktop, so the driver
    // joins it. Listing every window needs only the handle, and so does not count as a
    // user of the desktop, which would keep Wine from closing it.
    bool join = !(c.name == L"list-windows" && c.hidden);
    if (g_desktop && join && !SetThreadDesktop(g_desktop))
        Fail(L"cannot join desktop \"" + g_desktopName + L"\" (error " + std::to_wstring(GetLastError()) + L")");
    return RunGuiCommand(c);
}

}  // namespace

const std::wstring& Command::value(const wchar_t* key) const
{
    auto it = values.find(key);
    if (it == values.end()) Fail(name + L": needs --" + key, 2);
    return it->second;
}

long Command::number(const wchar_t* key) const
{
    long n;
    if (!ParseNumber(value(key), n)) Fail(name + L": --" + key + L" needs a number", 2);
    return n;
}

bool ParseNumber(const std::wstring& s, long& out)
{
    if (s.empty()) return false;
    wchar_t* end = nullptr;
    out = wcstol(s.c_str(), &end, 0);
    return end && *end == 0;
}

void Fail(const std::wstring& message, int code)
{
    throw Failure{code, message};
}

void Print(const std::wstring& line)
{
    WriteUtf8(GetStdHandle(STD_OUTPUT_HANDLE), line + L"\n");
}

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring current;
    try {
        if (argc < 2) Fail(kUsage, 2);
        wchar_t desk[256];
        if (GetEnvironmentVariableW(L"GUIDRIVER_DESKTOP", desk, 256)) OpenDesktop(desk);
        int rc = 0;
        for (const Command& c : Parse(argc, argv)) {
            current = c.name;
            rc = Run(c);
            if (rc != 0) break;
        }
        return rc;
    } catch (const Failure& f) {
        WriteUtf8(err, L"guidriver: " + (current.empty() ? L"" : current + L": ") + f.message + L"\n");
        return f.code;
    }
}
