#include "service/ntservice.h"

#include <cstring>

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
    : NTSERVICE(instance, name, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN), StopWanted(0)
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

void APPSERVICE::Run()
{
    if (!TextsFit)
        return;
    STRING dir = PATHS::DirectoryPart(ModuleFileName().Buffer, TRUE);
    STRING program = PATHS::JoinPath(dir, AppExe);
    STRING work = ServedWorkingDirectory(dir);
    LogPrintf("APPSERVICE::Run %s in %s\n", program.Buffer, work.Buffer);
    ProgramEnded.Reset();
    HANDLE watch = OSYS::CreateThread(LateStopWatch, this);
    StartProgram(program.Buffer, "/service", work.Buffer, nullptr, TRUE);
    ProgramEnded.Set();
    // WaitThread closes the handle once the thread has ended.
    if (watch && !OSYS::WaitThread(watch, INFINITE))
        CloseHandle(watch);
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
    // Right after the start the program may not have opened its window yet.
    if (!PostQuit())
        InterlockedExchange(&StopWanted, 1);
}

DWORD WINAPI APPSERVICE::LateStopWatch(void *arg)
{
    APPSERVICE *self = static_cast<APPSERVICE *>(arg);
    while (!self->ProgramEnded.Wait(100))
        if (self->StopWanted && self->PostQuit())
            InterlockedExchange(&self->StopWanted, 0);
    return 0;
}
