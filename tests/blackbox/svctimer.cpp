// Reads a service's state from the service control manager, or runs a command and
// waits until the service reaches a state, reporting how long that took:
//   svctimer NAME                         prints the current state (0: cannot be read)
//   svctimer NAME STATE TIMEOUT_MS [CMD]  runs CMD (if given), then polls until STATE
// Output: "exit=<CMD's exit code> state=<last state> ms=<elapsed> seen=<states in order>
// tick=<GetTickCount when the last state was read>".
// Exit code 0 when STATE was reached, 1 on time-out, 2 on bad use.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

DWORD QueryState(const char *name)
{
    DWORD state = 0;
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!scm)
        return 0;
    SC_HANDLE svc = OpenServiceA(scm, name, SERVICE_QUERY_STATUS);
    if (svc) {
        SERVICE_STATUS status;
        if (QueryServiceStatus(svc, &status))
            state = status.dwCurrentState;
        CloseServiceHandle(svc);
    }
    CloseServiceHandle(scm);
    return state;
}

// The command line after the first skip arguments, as it was written.
const char *CommandAfter(const char *cmdline, int skip)
{
    const char *p = cmdline;
    for (int i = 0; i < skip && *p; i++) {
        while (*p == ' ')
            p++;
        if (*p == '"') {
            p = strchr(p + 1, '"');
            p = p ? p + 1 : cmdline + strlen(cmdline);
        } else {
            while (*p && *p != ' ')
                p++;
        }
    }
    while (*p == ' ')
        p++;
    return p;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2) {
        printf("%lu\n", (unsigned long)QueryState(argv[1]));
        return 0;
    }
    if (argc < 4) {
        fprintf(stderr, "usage: svctimer NAME [STATE TIMEOUT_MS [COMMAND...]]\n");
        return 2;
    }
    const char *name = argv[1];
    DWORD want = strtoul(argv[2], nullptr, 10);
    DWORD timeout = strtoul(argv[3], nullptr, 10);

    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    long exitcode = -1;
    if (argc > 4) {
        std::string cmd = CommandAfter(GetCommandLineA(), 4);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi;
        if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            fprintf(stderr, "cannot run %s: %lu\n", cmd.c_str(), (unsigned long)GetLastError());
            return 2;
        }
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        exitcode = (long)code;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }

    std::string seen;
    DWORD state = 0, last = 0xffffffff, tick = 0;
    double ms = 0;
    for (;;) {
        state = QueryState(name);
        tick = GetTickCount();
        QueryPerformanceCounter(&t1);
        ms = (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)freq.QuadPart;
        if (state != last) {
            if (!seen.empty())
                seen += ",";
            seen += std::to_string(state);
            last = state;
        }
        if (state == want || ms >= timeout)
            break;
        Sleep(2);
    }
    printf("exit=%ld state=%lu ms=%.1f seen=%s tick=%lu\n", exitcode, (unsigned long)state, ms, seen.c_str(),
           (unsigned long)tick);
    return state == want ? 0 : 1;
}
