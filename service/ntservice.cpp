#include "service/ntservice.h"

#include <cstring>

#include <tlhelp32.h>

#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"
#include "corvid/base/paths.h"
#include "corvid/base/sysinfo.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/winmisc.h"

namespace {

// The control handler and ServiceMain reach the object only through this pointer.
NTSERVICE *CurrentService = nullptr;

BOOL CopyText(char *buffer, const char *text)
{
    size_t len = text ? strlen(text) : 0;
    if (len >= SERVICE_TEXTMAX) {
        buffer[0] = 0;
        return FALSE;
    }
    memcpy(buffer, text ? text : "", len + 1);
    return TRUE;
}

STRING ModuleFileName() { return STRING(ModulePath().c_str()); }

}  // namespace

NTSERVICE::NTSERVICE(HINSTANCE instance, const char *name, DWORD controlsaccepted)
    : Name(name), hStatus(nullptr), hInstance(instance), StopReported(FALSE)
{
    memset(&Status, 0, sizeof Status);
    Status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    Status.dwCurrentState = SERVICE_STOPPED;
    Status.dwControlsAccepted = controlsaccepted;
    CurrentService = this;
}

NTSERVICE::~NTSERVICE()
{
    if (CurrentService == this)
        CurrentService = nullptr;
}

const char *NTSERVICE::GetDependencies() { return nullptr; }
BOOL NTSERVICE::Init() { return TRUE; }
void NTSERVICE::OnStop() {}
void NTSERVICE::OnInterrogate() {}
void NTSERVICE::OnPause() {}
void NTSERVICE::OnContinue() {}
void NTSERVICE::OnShutdown() {}
BOOL NTSERVICE::OnUserControl(DWORD) { return FALSE; }

BOOL NTSERVICE::IsInstalled(const char *name)
{
    SCMHANDLE scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!scm.h)
        return FALSE;
    SCMHANDLE svc(OpenServiceA(scm.h, name ? name : Name, SERVICE_QUERY_CONFIG));
    return svc.h != nullptr;
}

BOOL NTSERVICE::Install(DWORD starttype)
{
    // Quoted, so that a path with blanks cannot be read as a shorter program name.
    STRING binary("\"");
    binary.Append(ModuleFileName()).Append("\"");
    SCMHANDLE scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!scm.h)
        return FALSE;
    SCMHANDLE svc(CreateServiceA(scm.h, Name, Name, SERVICE_ALL_ACCESS,
                                 SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, starttype,
                                 SERVICE_ERROR_NORMAL, binary.Buffer, nullptr, nullptr, GetDependencies(),
                                 nullptr, nullptr));
    LogPrintf("NTSERVICE::Install %s %s rc=%d\n", Name, binary.Buffer, svc.h ? 1 : 0);
    return svc.h != nullptr;
}

BOOL NTSERVICE::Delete()
{
    SCMHANDLE scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!scm.h)
        return FALSE;
    SCMHANDLE svc(OpenServiceA(scm.h, Name, DELETE));
    if (!svc.h)
        return FALSE;
    return DeleteService(svc.h) ? TRUE : FALSE;
}

BOOL NTSERVICE::RunDispatcher()
{
    SERVICE_TABLE_ENTRYA table[2];
    table[0].lpServiceName = const_cast<char *>(Name);
    table[0].lpServiceProc = ServiceMain;
    table[1].lpServiceName = nullptr;
    table[1].lpServiceProc = nullptr;
    BOOL ok = StartServiceCtrlDispatcherA(table) ? TRUE : FALSE;
    LogPrintf("NTSERVICE::RunDispatcher rc=%d\n", ok);
    return ok;
}

void NTSERVICE::SetStatus(DWORD state)
{
    SERVICE_STATUS last;
    SERVICE_STATUS_HANDLE handle;
    {
        CRITSECTLOCK hold(&Lock);
        // Nothing may follow "stopped": the process is about to end.
        if (StopReported)
            return;
        Status.dwCurrentState = state;
        Status.dwCheckPoint = 0;
        Status.dwWaitHint = 0;
        LogPrintf("NTSERVICE::SetStatus %lu\n", (unsigned long)state);
        if (state != SERVICE_STOPPED) {
            if (hStatus)
                SetServiceStatus(hStatus, &Status);
            return;
        }
        StopReported = TRUE;
        if (Status.dwServiceSpecificExitCode == 0)
            Status.dwServiceSpecificExitCode = 1;
        last = Status;
        handle = hStatus;
    }
    // Once "stopped" is out the dispatcher may return and the service object go: the
    // report is the last thing done, from copies, with the lock already left.
    if (handle)
        SetServiceStatus(handle, &last);
}

void NTSERVICE::ReportCurrentStatus()
{
    CRITSECTLOCK hold(&Lock);
    SetStatus(Status.dwCurrentState);
}

BOOL NTSERVICE::Initialize()
{
    SetStatus(SERVICE_START_PENDING);
    SetLastError(0);
    BOOL ok = Init();
    {
        CRITSECTLOCK hold(&Lock);
        Status.dwWin32ExitCode = GetLastError();
        Status.dwCheckPoint = 0;
        Status.dwWaitHint = 0;
    }
    if (!ok) {
        SetStatus(SERVICE_STOPPED);
        return FALSE;
    }
    SetStatus(SERVICE_RUNNING);
    return TRUE;
}

void WINAPI NTSERVICE::ServiceMain(DWORD, LPSTR *)
{
    NTSERVICE *service = CurrentService;
    if (!service)
        return;
    {
        CRITSECTLOCK hold(&service->Lock);
        service->Status.dwCurrentState = SERVICE_START_PENDING;
    }
    service->hStatus = RegisterServiceCtrlHandlerA(service->Name, ControlHandler);
    if (!service->hStatus)
        return;
    // A failed start has reported "stopped" already: the object is not touched again.
    if (!service->Initialize())
        return;
    {
        CRITSECTLOCK hold(&service->Lock);
        service->Status.dwWin32ExitCode = 0;
        service->Status.dwCheckPoint = 0;
        service->Status.dwWaitHint = 0;
    }
    service->Run();
    service->SetStatus(SERVICE_STOPPED);
}

void WINAPI NTSERVICE::ControlHandler(DWORD code)
{
    NTSERVICE *service = CurrentService;
    if (!service)
        return;
    LogPrintf("NTSERVICE::ControlHandler %lu\n", (unsigned long)code);
    switch (code) {
    case SERVICE_CONTROL_STOP:
        service->SetStatus(SERVICE_STOP_PENDING);
        service->OnStop();
        break;
    case SERVICE_CONTROL_PAUSE:
        service->OnPause();
        break;
    case SERVICE_CONTROL_CONTINUE:
        service->OnContinue();
        break;
    case SERVICE_CONTROL_INTERROGATE:
        service->OnInterrogate();
        break;
    case SERVICE_CONTROL_SHUTDOWN:
        service->OnShutdown();
        break;
    default:
        service->OnUserControl(code);
        break;
    }
    service->ReportCurrentStatus();
}

APPSERVICE::APPSERVICE(HINSTANCE instance, const char *name, const char *winclass, const char *exe)
    : NTSERVICE(instance, name, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN), StopWanted(0), StopRequested(0),
      StopTick(0), hProgram(nullptr)
{
    BOOL classfits = CopyText(AppWinClass, winclass);
    BOOL exefits = CopyText(AppExe, exe);
    TextsFit = classfits && exefits;
}

APPSERVICE::~APPSERVICE() {}

const char *APPSERVICE::GetDependencies() { return nullptr; }
BOOL APPSERVICE::Init() { return TRUE; }
void APPSERVICE::OnInterrogate() {}
void APPSERVICE::OnPause() {}
void APPSERVICE::OnContinue() {}
void APPSERVICE::OnShutdown() { OnStop(); }
BOOL APPSERVICE::OnUserControl(DWORD) { return TRUE; }

STRING ServedWorkingDirectory(const STRING &dir)
{
    STRING work(dir);
    STRING marker(dir);
    marker.Append("\\..\\main.cpp");
    if (IEndsWith(dir, "\\Debug") && PATHS::Exists(marker.Buffer))
        work.CutRight(6);
    else if (IEndsWith(dir, "\\Release") && PATHS::Exists(marker.Buffer))
        work.CutRight(8);
    return work;
}

BOOL APPSERVICE::Install(DWORD starttype)
{
    if (!NTSERVICE::Install(starttype))
        return FALSE;
    if (!Settings.Recovery)
        return TRUE;
    // A crash of this process restarts the service: three times, then the manager
    // gives up until a day without failures has passed.
    SC_ACTION actions[3];
    for (SC_ACTION &a : actions) {
        a.Type = SC_ACTION_RESTART;
        a.Delay = (DWORD)Settings.RecoveryDelay * 1000;
    }
    SERVICE_FAILURE_ACTIONSA failure;
    memset(&failure, 0, sizeof failure);
    failure.dwResetPeriod = 86400;
    failure.cActions = 3;
    failure.lpsaActions = actions;
    SCMHANDLE scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    SCMHANDLE svc(scm.h ? OpenServiceA(scm.h, Name, SERVICE_CHANGE_CONFIG | SERVICE_START) : nullptr);
    BOOL ok = svc.h && ChangeServiceConfig2A(svc.h, SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
    LogPrintf("APPSERVICE::Install recovery reset=%lu actions=%d/%lu,%d/%lu,%d/%lu rc=%d\n",
              (unsigned long)failure.dwResetPeriod, (int)actions[0].Type, (unsigned long)actions[0].Delay,
              (int)actions[1].Type, (unsigned long)actions[1].Delay, (int)actions[2].Type,
              (unsigned long)actions[2].Delay, ok ? 1 : 0);
    return TRUE;
}

void APPSERVICE::RunOnce(const STRING &program, const STRING &work)
{
    ProgramEnded.Reset();
    HANDLE watch = OSYS::CreateThread(LateStopWatch, this);
    HANDLE process = StartProgramProcess(program.Buffer, "/service", work.Buffer, nullptr);
    if (process) {
        InterlockedExchangePointer(&hProgram, process);
        // Only a failed wait ends the loop early; it would fail again at once.
        DWORD w;
        do
            w = WaitForSingleObject(process, INFINITE);
        while (w != WAIT_OBJECT_0 && w != WAIT_FAILED);
    }
    ProgramEnded.Set();
    // WaitThread closes the handle once the thread has ended.
    if (watch && !OSYS::WaitThread(watch, INFINITE))
        CloseHandle(watch);
    if (process) {
        InterlockedExchangePointer(&hProgram, nullptr);
        CloseHandle(process);
    }
    LogPrintf("START PROGRAM: return\n");
}

void APPSERVICE::Run()
{
    if (!TextsFit)
        return;
    STRING dir = PATHS::DirectoryPart(ModuleFileName().Buffer, TRUE);
    STRING program = PATHS::JoinPath(dir, AppExe);
    STRING work = ServedWorkingDirectory(dir);
    LogPrintf("APPSERVICE::Run %s in %s\n", program.Buffer, work.Buffer);
    RESTARTPOLICY policy(Settings);
    for (;;) {
        RunOnce(program, work);
        if (!Settings.Restart || StopRequested)
            break;
        int delay = policy.NextDelay(OSYS::Time());
        if (delay < 0) {
            LogPrintf("APPSERVICE::Run %s ended by itself; %d restarts within an hour, the service stops\n",
                      AppExe, Settings.RestartsPerHour);
            break;
        }
        LogPrintf("APPSERVICE::Run %s ended by itself; restart %d in %d s\n", AppExe, policy.RecentRestarts(OSYS::Time()),
                  delay);
        if (StopEvent.Wait(delay * 1000))
            break;
    }
}

BOOL APPSERVICE::PostQuit()
{
    HWND window = FindWindowA(AppWinClass, nullptr);
    LogPrintf("APPSERVICE::PostQuit %s %p\n", AppWinClass, (void *)window);
    return window && PostMessageA(window, WM_QUIT, 0, 0);
}

void APPSERVICE::OnStop()
{
    if (!TextsFit)
        return;
    if (!InterlockedExchange(&StopRequested, 1))
        StopTick = GetTickCount();
    StopEvent.Set();
    // Right after the start the program may not have opened its window yet.
    if (!PostQuit())
        InterlockedExchange(&StopWanted, 1);
}

DWORD WINAPI APPSERVICE::LateStopWatch(void *arg)
{
    APPSERVICE *self = static_cast<APPSERVICE *>(arg);
    BOOL closed = FALSE, ended = FALSE;
    while (!self->ProgramEnded.Wait(100)) {
        if (self->StopWanted && self->PostQuit())
            InterlockedExchange(&self->StopWanted, 0);
        int timeout = self->Settings.StopTimeout;
        if (!self->StopRequested || timeout <= 0 || ended)
            continue;
        // A program that ignores the quit message is asked to close its window after the
        // time-out, and ended after twice the time-out.
        DWORD waited = GetTickCount() - self->StopTick;
        if (!closed && waited >= (DWORD)timeout * 1000) {
            HWND window = FindWindowA(self->AppWinClass, nullptr);
            LogPrintf("APPSERVICE::StopTimeout %d s: closing %p\n", timeout, (void *)window);
            if (window)
                PostMessageA(window, WM_CLOSE, 0, 0);
            closed = TRUE;
        }
        if (waited >= (DWORD)timeout * 2000) {
            HANDLE process = self->hProgram;
            BOOL ok = process && TerminateProcess(process, 1);
            LogPrintf("APPSERVICE::StopTimeout %d s: ending %s rc=%d\n", timeout, self->AppExe, ok ? 1 : 0);
            ended = TRUE;
        }
    }
    return 0;
}

namespace {

DWORD StartFailureCode = 0;
SERVICE_STATUS_HANDLE StartFailureStatus = nullptr;

void WINAPI StartFailureHandler(DWORD) {}

// Stands in for the service whose configuration could not be read: it reports
// "stopped" with the failure as the service-specific exit code.
void WINAPI StartFailureMain(DWORD, LPSTR *)
{
    StartFailureStatus = RegisterServiceCtrlHandlerA("", StartFailureHandler);
    if (!StartFailureStatus)
        return;
    SERVICE_STATUS status;
    memset(&status, 0, sizeof status);
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = SERVICE_STOPPED;
    status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
    status.dwServiceSpecificExitCode = StartFailureCode;
    SetServiceStatus(StartFailureStatus, &status);
}

// The service control manager (services.exe) starts every service process itself.
BOOL StartedByServiceManager()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD self = GetCurrentProcessId(), parent = 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
    BOOL found = FALSE;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && parent; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == parent) {
            const char *exe = strrchr(entry.szExeFile, '\\');
            found = StrICmp(exe ? exe + 1 : entry.szExeFile, "services.exe", 0) == 0;
            break;
        }
    CloseHandle(snapshot);
    LogPrintf("SERVICE: parent process %lu %s\n", (unsigned long)parent, found ? "is the service control manager" : "");
    return found;
}

}  // namespace

BOOL ReportStartFailureToManager(DWORD code, const char *text)
{
    if (!StartedByServiceManager())
        return FALSE;
    LogPrintf("SERVICE: start failed (%lu): %s\n", (unsigned long)code, text);
    HANDLE source = RegisterEventSourceA(nullptr, "Arvex Service Controller");
    if (source) {
        const char *strings[1] = {text};
        ReportEventA(source, EVENTLOG_ERROR_TYPE, 0, code, nullptr, 1, 0, strings, nullptr);
        DeregisterEventSource(source);
    }
    StartFailureCode = code;
    // An own-process service's name in the table is not compared, so the name that
    // the configuration could not give is not needed.
    SERVICE_TABLE_ENTRYA table[2];
    table[0].lpServiceName = const_cast<char *>("");
    table[0].lpServiceProc = StartFailureMain;
    table[1].lpServiceName = nullptr;
    table[1].lpServiceProc = nullptr;
    BOOL ok = StartServiceCtrlDispatcherA(table) ? TRUE : FALSE;
    LogPrintf("SERVICE: failure reported to the service control manager rc=%d\n", ok);
    return ok;
}
