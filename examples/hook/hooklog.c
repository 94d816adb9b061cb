/* Sample setup hook: appends one line per call, with all its arguments, to
   hookcalls.log in the library's own folder. Window handles are written as the class
   and id of the window they name, so the log reads the same on every run. */
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static char LogPath[MAX_PATH];

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        char *slash;
        GetModuleFileNameA(instance, LogPath, sizeof(LogPath) - 16);
        slash = strrchr(LogPath, '\\');
        strcpy(slash ? slash + 1 : LogPath, "hookcalls.log");
    }
    return TRUE;
}

static void Append(const char *line)
{
    FILE *f = fopen(LogPath, "a");
    if (f) {
        fputs(line, f);
        fputc('\n', f);
        fclose(f);
    }
}

int WINAPI SetupHook(int stage, const char *text)
{
    char line[MAX_PATH + 64];
    snprintf(line, sizeof line, "SetupHook %d %s", stage, text ? text : "(null)");
    Append(line);
    return 1;
}

#ifndef HOOKLOG_OLD_ONLY
/* "0", or "CLASS#ID" of a live window, or "dead" for a stale handle. */
static void DescribeWindow(HWND w, char *out, size_t size)
{
    char cls[64] = "";
    if (!w) {
        snprintf(out, size, "0");
        return;
    }
    if (!IsWindow(w)) {
        snprintf(out, size, "dead");
        return;
    }
    GetClassNameA(w, cls, sizeof cls);
    snprintf(out, size, "%s#%ld", cls, (long)GetWindowLongA(w, GWL_ID));
}

int WINAPI NewSetupHook(int stage, int value, HWND window1, HWND window2, void *pointer, intptr_t extra)
{
    char w1[96], w2[96], line[320];
    DescribeWindow(window1, w1, sizeof w1);
    DescribeWindow(window2, w2, sizeof w2);
    /* Stage 0 hands over the configuration table: its address tells nothing. */
    if (stage == 0)
        snprintf(line, sizeof line, "NewSetupHook %d %d %s %s %s %s", stage, value, w1, w2, pointer ? "code" : "0",
                 extra ? "table" : "0");
    else
        snprintf(line, sizeof line, "NewSetupHook %d %d %s %s %s %ld", stage, value, w1, w2, pointer ? "code" : "0",
                 (long)extra);
    Append(line);
    return 1;
}
#endif
