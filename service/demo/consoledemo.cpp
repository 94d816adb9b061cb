// A console program to serve, for the stop methods that need no window: it records how
// it was started in consoledemo.log beside itself (arguments, working directory, the
// SVCDEMO_* variables of its environment), writes the number of kilobytes that
// consoledemo.output holds to its standard output and a line to its standard error, and
// ends at Ctrl+C (recording "ctrl-c"), unless consoledemo.ignorectrlc is there.
// "consoledemo --read FILE" prints FILE as a log reader would, letting others write it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char Directory[MAX_PATH];
HANDLE Stop;
bool IgnoreCtrlC = false;

void Beside(char *out, const char *name)
{
    snprintf(out, MAX_PATH, "%s\\%s", Directory, name);
}

void Record(const char *fmt, const char *text)
{
    char file[MAX_PATH];
    Beside(file, "consoledemo.log");
    if (FILE *f = fopen(file, "a")) {
        fprintf(f, fmt, text);
        fputc('\n', f);
        fclose(f);
    }
}

BOOL WINAPI OnCtrl(DWORD type)
{
    if (type != CTRL_C_EVENT)
        return FALSE;
    Record("%s", IgnoreCtrlC ? "ctrl-c ignored" : "ctrl-c");
    if (!IgnoreCtrlC)
        SetEvent(Stop);
    return TRUE;
}

int Number(const char *name)
{
    char file[MAX_PATH];
    Beside(file, name);
    int n = 0;
    if (FILE *f = fopen(file, "r")) {
        if (fscanf(f, "%d", &n) != 1)
            n = 0;
        fclose(f);
    }
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--read") == 0) {
        HANDLE f = CreateFileA(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "cannot open %s: %lu\n", argv[2], (unsigned long)GetLastError());
            return 1;
        }
        char block[4096];
        DWORD got = 0;
        while (ReadFile(f, block, sizeof block, &got, nullptr) && got > 0)
            fwrite(block, 1, got, stdout);
        CloseHandle(f);
        return 0;
    }
    DWORD len = GetModuleFileNameA(nullptr, Directory, MAX_PATH - 1);
    Directory[len < MAX_PATH ? len : MAX_PATH - 1] = 0;
    if (char *slash = strrchr(Directory, '\\'))
        *slash = 0;
    Stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    char file[MAX_PATH];
    Beside(file, "consoledemo.ignorectrlc");
    IgnoreCtrlC = GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES;
    SetConsoleCtrlHandler(OnCtrl, TRUE);

    char pid[16], cwd[MAX_PATH] = "";
    snprintf(pid, sizeof pid, "%lu", (unsigned long)GetCurrentProcessId());
    GetCurrentDirectoryA(MAX_PATH, cwd);
    Record("%s", "started");
    Record("pid=%s", pid);
    std::string args;
    for (int i = 1; i < argc; i++)
        args += std::string(i > 1 ? " " : "") + argv[i];
    Record("args=%s", args.c_str());
    Record("cwd=%s", cwd);
    char *env = GetEnvironmentStringsA();
    for (const char *p = env; p && *p; p += strlen(p) + 1)
        if (strncmp(p, "SVCDEMO_", 8) == 0)
            Record("env=%s", p);
    FreeEnvironmentStringsA(env);

    int kb = Number("consoledemo.output");
    for (int i = 0; i < kb * 16; i++)
        printf("consoledemo output line %05d of 64 bytes, to fill kilobytes.......\n", i);
    fflush(stdout);
    fprintf(stderr, "consoledemo error line\n");
    fflush(stderr);

    WaitForSingleObject(Stop, INFINITE);
    Record("%s", "ended");
    return 0;
}
