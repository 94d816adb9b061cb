// A SETUPHOOK library for tests: appends one line per call to the file named by the
// environment variable SETUPHOOK_LOG, so a test can compare the calls with what it expects.
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

void Record(const char *line)
{
    char file[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("SETUPHOOK_LOG", file, sizeof(file));
    if (n == 0 || n >= sizeof(file))
        return;
    FILE *f = fopen(file, "a");
    if (!f)
        return;
    fputs(line, f);
    fclose(f);
}

}  // namespace

extern "C" __declspec(dllexport) int WINAPI SetupHook(int stage, const char *text)
{
    char line[1200];
    snprintf(line, sizeof line, "old %d %s\n", stage, text ? text : "NULL");
    Record(line);
    return 1;
}

// Stage 2 hands the product key as text; every other extra is a number.
extern "C" __declspec(dllexport) int WINAPI NewSetupHook(int stage, int value, HWND window1, HWND window2,
                                                          void *pointer, intptr_t extra)
{
    char line[1200];
    if (stage == 2 && extra)
        snprintf(line, sizeof line, "new %d %d %d %d %d %s\n", stage, value, window1 != NULL, window2 != NULL,
                 pointer != NULL, (const char *)extra);
    else
        snprintf(line, sizeof line, "new %d %d %d %d %d %ld\n", stage, value, window1 != NULL, window2 != NULL,
                 pointer != NULL, (long)extra);
    Record(line);
    return 1;
}
