// Started by StartProgram in the tests: writes what it was started with to probe.txt in
// its working directory. When the starter holds the event "winmiscdemo-go", it waits for
// it first (proving the starter did not wait) and answers on "winmiscdemo-done".
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    STARTUPINFOA si;
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "StartProbe";
    RegisterClassA(&wc);
    HWND w = CreateWindowA("StartProbe", "start probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           instance, nullptr);
    ShowWindow(w, show);

    FILE *f = fopen("probe.txt", "w");
    if (!f)
        return 2;
    fprintf(f, "cmdline=%s\n", GetCommandLineA());
    fprintf(f, "useshow=%d\n", (si.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0);
    fprintf(f, "visible=%d\n", IsWindowVisible(w) ? 1 : 0);
    fprintf(f, "title=%s\n", si.lpTitle ? si.lpTitle : "<none>");
    fprintf(f, "cwd=%s\n", cwd);
    fflush(f);

    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, "winmiscdemo-go");
    HANDLE done = OpenEventA(EVENT_MODIFY_STATE, FALSE, "winmiscdemo-done");
    if (go && done) {
        // Bounded, so a starter that waits for us shows up as a failure, not a hang.
        BOOL released = WaitForSingleObject(go, 60000) == WAIT_OBJECT_0;
        fprintf(f, "released=%d\n", released ? 1 : 0);
        fflush(f);
        SetEvent(done);
    }
    fprintf(f, "done=1\n");
    fclose(f);
    DestroyWindow(w);
    return 0;
}
