// Reads a service's state from the service control manager, or runs a command and
// waits until the service reaches a state, reporting how long that took:
//   svctimer NAME                         prints the current state (0: cannot be read)
//   svctimer NAME STATE TIMEOUT_MS [CMD]  runs CMD (if given) and polls until STATE; CMD
//                                         "--start" or "--stop" asks the manager itself
//   svctimer NAME exitcodes               prints "win32=N specific=N" of the last status
//   svctimer NAME failureactions          prints "reset=S actions=TYPE/MS,..." or "none"
//   svctimer NAME delayedstart            prints "delayed=0|1" (exit code 1 when the
//                                         manager does not report it)
// Output: "exit=<CMD's exit code, -1 if it did not end> state=<last state> ms=<until
// STATE was seen> seen=<states in order> tick=<GetTickCount when STATE was seen>".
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

int PrintExitCodes(const char *name)
{
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE svc = scm ? OpenServiceA(scm, name, SERVICE_QUERY_STATUS) : nullptr;
    SERVICE_STATUS status;
    BOOL ok = svc && QueryServiceStatus(svc, &status);
    if (ok)
        printf("win32=%lu specific=%lu\n", (unsigned long)status.dwWin32ExitCode,
               (unsigned long)status.dwServiceSpecificExitCode);
    if (svc)
        CloseServiceHandle(svc);
    if (scm)
        CloseServiceHandle(scm);
    return ok ? 0 : 1;
}

int PrintFailureActions(const char *name)
{
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE svc = scm ? OpenServiceA(scm, name, SERVICE_QUERY_CONFIG) : nullptr;
    static BYTE buffer[8192];
    DWORD needed = 0;
    BOOL ok = svc && QueryServiceConfig2A(svc, SERVICE_CONFIG_FAILURE_ACTIONS, buffer, sizeof buffer, &needed);
    if (ok) {
        const SERVICE_FAILURE_ACTIONSA *fa = (const SERVICE_FAILURE_ACTIONSA *)buffer;
        if (!fa->cActions)
            printf("none\n");
        else {
            printf("reset=%lu actions=", (unsigned long)fa->dwResetPeriod);
            for (DWORD i = 0; i < fa->cActions; i++)
                printf("%s%d/%lu", i ? "," : "", (int)fa->lpsaActions[i].Type, (unsigned long)fa->lpsaActions[i].Delay);
            printf("\n");
        }
    } else {
        fprintf(stderr, "QueryServiceConfig2 failed: %lu\n", (unsigned long)GetLastError());
    }
    if (svc)
        CloseServiceHandle(svc);
    if (scm)
        CloseServiceHandle(scm);
    return ok ? 0 : 1;
}

int PrintDelayedStart(const char *name)
{
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE svc = scm ? OpenServiceA(scm, name, SERVICE_QUERY_CONFIG) : nullptr;
    // SERVICE_CONFIG_DELAYED_AUTO_START_INFO and its record, which the headers offer
    // only for newer targets.
    struct {
        BOOL fDelayedAutostart;
    } info = {FALSE};
    DWORD needed = 0;
    BOOL ok = svc && QueryServiceConfig2A(svc, 3, (BYTE *)&info, sizeof info, &needed);
    if (ok)
        printf("delayed=%d\n", info.fDelayedAutostart ? 1 : 0);
    else
        fprintf(stderr, "QueryServiceConfig2 failed: %lu\n", (unsigned long)GetLastError());
    if (svc)
        CloseServiceHandle(svc);
    if (scm)
        CloseServiceHandle(scm);
    return ok ? 0 : 1;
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
    if (argc == 3 && strcmp(argv[2], "exitcodes") == 0)
        return PrintExitCodes(argv[1]);
    if (argc == 3 && strcmp(argv[2], "failureactions") == 0)
        return PrintFailureActions(argv[1]);
    if (argc == 3 && strcmp(argv[2], "delayedstart") == 0)
        return PrintDelayedStart(argv[1]);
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
    HANDLE process = nullptr;
    if (argc == 5 && (strcmp(argv[4], "--start") == 0 || strcmp(argv[4], "--stop") == 0)) {
        // The request itself, without a process in between: what the manager and the
        // service take, nothing else.
        SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
        SC_HANDLE svc = scm ? OpenServiceA(scm, name, SERVICE_START | SERVICE_STOP) : nullptr;
        SERVICE_STATUS status;
        BOOL ok = svc && (strcmp(argv[4], "--start") == 0 ? StartServiceA(svc, 0, nullptr)
                                                         : ControlService(svc, SERVICE_CONTROL_STOP, &status));
        exitcode = ok ? 0 : (long)GetLastError();
        if (svc)
            CloseServiceHandle(svc);
        if (scm)
            CloseServiceHandle(scm);
    } else if (argc > 4) {
        std::string cmd = CommandAfter(GetCommandLineA(), 4);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi;
        if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            fprintf(stderr, "cannot run %s: %lu\n", cmd.c_str(), (unsigned long)GetLastError());
            return 2;
        }
        CloseHandle(pi.hThread);
        process = pi.hProcess;
    }

    // Polled while the command runs too, so that short states are not missed when the
    // command is slow to end; the time counts until STATE is first seen.
    std::string seen;
    DWORD state = 0, last = 0xffffffff, tick = 0;
    double ms = 0;
    bool reached = false;
    for (;;) {
        bool running = process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        QueryPerformanceCounter(&t1);
        double now = (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)freq.QuadPart;
        if (!reached) {
            state = QueryState(name);
            tick = GetTickCount();
            ms = now;
            if (state != last) {
                if (!seen.empty())
                    seen += ",";
                seen += std::to_string(state);
                last = state;
            }
            reached = state == want;
        }
        if ((reached || ms >= timeout) && !running)
            break;
        if (running && now >= 2.0 * timeout)
            break;
        Sleep(running ? 20 : 2);
    }
    if (process) {
        DWORD code = 0;
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code))
            exitcode = (long)code;
        CloseHandle(process);
    }
    printf("exit=%ld state=%lu ms=%.1f seen=%s tick=%lu\n", exitcode, (unsigned long)state, ms, seen.c_str(),
           (unsigned long)tick);
    return reached ? 0 : 1;
}
