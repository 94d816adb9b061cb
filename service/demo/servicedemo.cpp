// A served program for trying service out: it opens a window of the class named in
// the sample service.cfg, records how it was started, and ends when its message loop
// receives WM_QUIT. The record is servicedemo.log beside the program. Files there may
// hold milliseconds to wait: servicedemo.startdelay before the window opens (a slow
// start), servicedemo.linger before ending, so that one can see that the service
// reports "stopped" only after the program has gone. servicedemo.exitafter makes it end
// by itself after that long; with servicedemo.ignorequit it ignores WM_QUIT (closing its
// window still ends it), with servicedemo.hang it ignores closing too. servicedemo.class
// may name another window class, so that tests running side by side keep apart. It
// records its SVCDEMO_* environment variables and writes a line to its standard output
// and one to its standard error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char WindowClass[64] = "ArvexServiceDemo";
char Directory[MAX_PATH];

void BesideProgram(char *out, const char *name)
{
    snprintf(out, MAX_PATH, "%s\\%s", Directory, name);
}

void Record(const char *fmt, const char *text)
{
    char file[MAX_PATH];
    BesideProgram(file, "servicedemo.log");
    FILE *f = fopen(file, "a");
    if (!f)
        return;
    fprintf(f, fmt, text);
    fputc('\n', f);
    fclose(f);
}

// "what tick=<milliseconds since the system started>"
void Event(const char *what)
{
    char line[64];
    snprintf(line, sizeof line, "%s tick=%lu", what, (unsigned long)GetTickCount());
    Record("%s", line);
}

// The arguments: the command line without the program's own (possibly quoted) name.
const char *Arguments(const char *cmdline)
{
    const char *p = cmdline;
    if (*p == '"') {
        p = strchr(p + 1, '"');
        p = p ? p + 1 : cmdline + strlen(cmdline);
    } else {
        while (*p && *p != ' ')
            p++;
    }
    while (*p == ' ')
        p++;
    return p;
}

// A number of milliseconds from a file beside the program; 0 without one.
int MillisecondsFrom(const char *name)
{
    char file[MAX_PATH];
    BesideProgram(file, name);
    FILE *f = fopen(file, "r");
    if (!f)
        return 0;
    int ms = 0;
    if (fscanf(f, "%d", &ms) != 1)
        ms = 0;
    fclose(f);
    return ms > 0 ? ms : 0;
}

bool IgnoreQuit = false, Hang = false, Closed = false;

bool FileBeside(const char *name)
{
    char file[MAX_PATH];
    BesideProgram(file, name);
    return GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES;
}

LRESULT CALLBACK DemoProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_TIMER:
        Event("exit by itself");
        DestroyWindow(window);
        return 0;
    case WM_CLOSE:
        Event("close");
        if (Hang)
            return 0;
        break;
    case WM_DESTROY:
        Closed = true;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, msg, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    DWORD len = GetModuleFileNameA(nullptr, Directory, MAX_PATH - 1);
    Directory[len < MAX_PATH ? len : MAX_PATH - 1] = 0;
    char *slash = strrchr(Directory, '\\');
    if (slash)
        *slash = 0;

    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, cwd);
    char pid[16];
    snprintf(pid, sizeof pid, "%lu", (unsigned long)GetCurrentProcessId());
    Event("started");
    Record("pid=%s", pid);
    Record("args=%s", Arguments(GetCommandLineA()));
    Record("cwd=%s", cwd);
    char *env = GetEnvironmentStringsA();
    for (const char *p = env; p && *p; p += strlen(p) + 1)
        if (strncmp(p, "SVCDEMO_", 8) == 0)
            Record("env=%s", p);
    FreeEnvironmentStringsA(env);
    // Its output goes wherever the service sends it (nowhere without StdoutLog).
    DWORD written = 0;
    const char out[] = "servicedemo output line\r\n", err[] = "servicedemo error line\r\n";
    HANDLE so = GetStdHandle(STD_OUTPUT_HANDLE), se = GetStdHandle(STD_ERROR_HANDLE);
    if (so && so != INVALID_HANDLE_VALUE)
        WriteFile(so, out, sizeof out - 1, &written, nullptr);
    if (se && se != INVALID_HANDLE_VALUE)
        WriteFile(se, err, sizeof err - 1, &written, nullptr);

    char classfile[MAX_PATH];
    BesideProgram(classfile, "servicedemo.class");
    if (FILE *f = fopen(classfile, "r")) {
        if (fscanf(f, "%63s", WindowClass) != 1)
            strcpy(WindowClass, "ArvexServiceDemo");
        fclose(f);
    }
    Sleep(MillisecondsFrom("servicedemo.startdelay"));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DemoProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = WindowClass;
    RegisterClassA(&wc);
    HWND window = CreateWindowA(WindowClass, "Arvex service demo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 320, 120, nullptr, nullptr, instance, nullptr);
    if (!window) {
        Event("no window");
        return 1;
    }
    ShowWindow(window, show);
    IgnoreQuit = FileBeside("servicedemo.ignorequit");
    Hang = FileBeside("servicedemo.hang");
    if (int after = MillisecondsFrom("servicedemo.exitafter"))
        SetTimer(window, 1, after, nullptr);

    MSG msg;
    for (;;) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got < 0)
            break;
        if (got == 0) {
            if (!Closed && (IgnoreQuit || Hang)) {
                Event("quit ignored");
                continue;
            }
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Event("quit");
    Sleep(MillisecondsFrom("servicedemo.linger"));
    Event("ended");
    return 0;
}
