/* The smallest service there is, the peer of service.exe in tools/bench-service.sh: it
   reports "running" at once and "stopped" when asked to stop. */
#include <windows.h>

static SERVICE_STATUS_HANDLE Handle;
static SERVICE_STATUS Status;
static HANDLE Stop;

static DWORD WINAPI Control(DWORD code, DWORD type, void *data, void *context)
{
    (void)type, (void)data, (void)context;
    if (code == SERVICE_CONTROL_STOP || code == SERVICE_CONTROL_SHUTDOWN) {
        Status.dwCurrentState = SERVICE_STOP_PENDING;
        SetServiceStatus(Handle, &Status);
        SetEvent(Stop);
    }
    return NO_ERROR;
}

static void WINAPI Main(DWORD argc, LPSTR *argv)
{
    Handle = RegisterServiceCtrlHandlerExA(argc ? argv[0] : "", Control, NULL);
    if (!Handle)
        return;
    Status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    Status.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
    Status.dwCurrentState = SERVICE_RUNNING;
    SetServiceStatus(Handle, &Status);
    WaitForSingleObject(Stop, INFINITE);
    Status.dwCurrentState = SERVICE_STOPPED;
    SetServiceStatus(Handle, &Status);
}

int main(void)
{
    SERVICE_TABLE_ENTRYA table[] = {{(char *)"", Main}, {NULL, NULL}};
    Stop = CreateEventA(NULL, TRUE, FALSE, NULL);
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
