#include "service/ntservice.h"

#include <cstring>

#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"
#include "corvid/base/paths.h"
#include "corvid/base/sysinfo.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/winmisc.h"
#include "corvid/base/languages.h"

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
    return Install(starttype, nullptr);
}

BOOL NTSERVICE::Install(DWORD starttype, const char *account)
{
    // Quoted, so that a path with blanks cannot be read as a shorter program name.
    STRING binary("\"");
    binary.Append(ModuleFileName()).Append("\"");
    SCMHANDLE scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!scm.h)
        return FALSE;
    // Only the local system account may interact with the desktop; the other built-in
    // accounts have no password ("").
    DWORD type = SERVICE_WIN32_OWN_PROCESS | (account ? 0 : SERVICE_INTERACTIVE_PROCESS);
    SCMHANDLE svc(CreateServiceA(scm.h, Name, Name, SERVICE_ALL_ACCESS, type, starttype, SERVICE_ERROR_NORMAL,
                                 binary.Buffer, nullptr, nullptr, GetDependencies(), account,
                                 account ? "" : nullptr));
    LogPrintf("NTSERVICE::Install %s %s start=%lu account=%s rc=%d\n", Name, binary.Buffer, (unsigned long)starttype,
              account ? account : "LocalSystem", svc.h ? 1 : 0);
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

void WINAPI NTSERVICE::ServiceMain(DWORD argc, LPSTR *argv)
{
    NTSERVICE *service = CurrentService;
    if (!service)
        return;
    {
        CRITSECTLOCK hold(&service->Lock);
        service->Status.dwCurrentState = SERVICE_START_PENDING;
    }
    // A service that reads its name from its configuration only after "start pending"
    // registers under the name the manager started it by.
    const char *name = service->Name && *service->Name ? service->Name : argc > 0 && argv ? argv[0] : "";
    service->hStatus = RegisterServiceCtrlHandlerA(name, ControlHandler);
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
    : NTSERVICE(instance, name, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN), ProgramPid(0), WindowsReady(0), StopWanted(0),
      StopRequested(0), StopTick(0), hProgram(nullptr)
{
    SetTexts(name, winclass, exe);
}

BOOL APPSERVICE::SetTexts(const char *name, const char *winclass, const char *exe)
{
    Name = name;
    BOOL classfits = CopyText(AppWinClass, winclass);
    BOOL exefits = CopyText(AppExe, exe);
    TextsFit = classfits && exefits;
    return TextsFit;
}

void APPSERVICE::SetSpecificExit(DWORD code)
{
    CRITSECTLOCK hold(&Lock);
    Status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
    Status.dwServiceSpecificExitCode = code;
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
    static const DWORD StartTypes[START_TYPES] = {SERVICE_AUTO_START, SERVICE_AUTO_START, SERVICE_DEMAND_START,
                                                  SERVICE_DISABLED};
    static const char *const Accounts[ACCOUNTS] = {nullptr, "NT AUTHORITY\\LocalService",
                                                   "NT AUTHORITY\\NetworkService"};
    if (Settings.StartType != START_AUTO)
        starttype = StartTypes[Settings.StartType];
    if (!NTSERVICE::Install(starttype, Accounts[Settings.Account]))
        return FALSE;
    SCMHANDLE scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    SCMHANDLE svc(scm.h ? OpenServiceA(scm.h, Name, SERVICE_CHANGE_CONFIG | SERVICE_START) : nullptr);
    if (Settings.StartType == START_DELAYED) {
        // SERVICE_DELAYED_AUTO_START_INFO, which the headers offer only for newer targets.
        struct {
            BOOL fDelayedAutostart;
        } delayed = {TRUE};
        BOOL ok = svc.h && ChangeServiceConfig2A(svc.h, SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &delayed);
        LogPrintf("APPSERVICE::Install delayed automatic start rc=%d (%lu)\n", ok ? 1 : 0,
                  ok ? 0ul : (unsigned long)GetLastError());
    }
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
    BOOL ok = svc.h && ChangeServiceConfig2A(svc.h, SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
    LogPrintf("APPSERVICE::Install recovery reset=%lu actions=%d/%lu,%d/%lu,%d/%lu rc=%d\n",
              (unsigned long)failure.dwResetPeriod, (int)actions[0].Type, (unsigned long)actions[0].Delay,
              (int)actions[1].Type, (unsigned long)actions[1].Delay, (int)actions[2].Type,
              (unsigned long)actions[2].Delay, ok ? 1 : 0);
    return TRUE;
}

namespace {

BOOL IsAbsolute(const char *path)
{
    return path[0] == '\\' || path[0] == '/' || (path[0] && path[1] == ':');
}

// Copies the program's output from the pipe into the log, appending; past the size
// limit the log moves to "log.1" (replacing the one before) and a new one begins.
// Other programs may read the log, and move or delete it, while it is written.
struct OUTPUTCOPY {
    HANDLE Pipe;
    STRING Path;
    long long Limit;  // bytes; 0: no limit
};

HANDLE OpenOutputLog(const char *path)
{
    return CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD WINAPI CopyOutput(void *arg)
{
    OUTPUTCOPY *copy = static_cast<OUTPUTCOPY *>(arg);
    HANDLE file = OpenOutputLog(copy->Path.Buffer);
    if (file == INVALID_HANDLE_VALUE)
        LogPrintf("APPSERVICE: output log %s cannot be opened (%lu); the output is dropped\n", copy->Path.Buffer,
                  (unsigned long)GetLastError());
    char block[4096];
    DWORD got = 0;
    while (ReadFile(copy->Pipe, block, sizeof block, &got, nullptr) && got > 0) {
        if (file == INVALID_HANDLE_VALUE)
            continue;
        LARGE_INTEGER size;
        if (copy->Limit > 0 && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
            size.QuadPart + got > copy->Limit) {
            CloseHandle(file);
            STRING older(copy->Path);
            older.Append(".1");
            BOOL moved = MoveFileExA(copy->Path.Buffer, older.Buffer, MOVEFILE_REPLACE_EXISTING);
            LogPrintf("APPSERVICE: output log %s moved to %s rc=%d\n", copy->Path.Buffer, older.Buffer, moved ? 1 : 0);
            file = OpenOutputLog(copy->Path.Buffer);
            if (file == INVALID_HANDLE_VALUE)
                continue;
        }
        DWORD written = 0;
        WriteFile(file, block, got, &written, nullptr);
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    CloseHandle(copy->Pipe);
    delete copy;
    return 0;
}

// The service's own environment, one "NAME=value" per entry.
std::vector<std::string> OwnEnvironment()
{
    std::vector<std::string> entries;
    char *block = GetEnvironmentStringsA();
    if (!block)
        return entries;
    for (const char *p = block; *p; p += strlen(p) + 1)
        entries.push_back(p);
    FreeEnvironmentStringsA(block);
    return entries;
}

}  // namespace

HANDLE APPSERVICE::StartProgram(const STRING &program, const STRING &work, HANDLE output)
{
    STRING cmd = WINMISC::ProgramCommandLine(program.Buffer, Settings.Arguments.Buffer);
    LogPrintf("START PROGRAM: %s\n", cmd.Buffer);
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    DWORD flags = 0;
    // Ctrl+C reaches only the processes of one console: the program gets one of its
    // own, not shown.
    if (Settings.StopMethod == STOP_CTRLC) {
        flags |= CREATE_NEW_CONSOLE;
        si.dwFlags |= STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
    }
    HANDLE input = INVALID_HANDLE_VALUE;
    if (output) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        si.dwFlags |= STARTF_USESTDHANDLES;
        si.hStdInput = input;
        si.hStdOutput = output;
        si.hStdError = output;
    }
    std::string environment;
    if (!Settings.Environment.IsNull() && Settings.Environment.StrLen > 0)
        environment = EnvironmentBlock(OwnEnvironment(), EnvironmentEntries(Settings.Environment.Buffer, nullptr));
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof pi);
    BOOL ok = CreateProcessA(nullptr, cmd.Buffer, nullptr, nullptr, output ? TRUE : FALSE, flags,
                             environment.empty() ? nullptr : &environment[0], work.Buffer, &si, &pi);
    LogPrintf("START PROGRAM: rc= %d (%lu)\n", ok ? 1 : 0, ok ? 0ul : (unsigned long)GetLastError());
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    if (!ok)
        return nullptr;
    ProgramPid = pi.dwProcessId;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

void APPSERVICE::RunOnce(const STRING &program, const STRING &work, const STRING &log)
{
    ProgramEnded.Reset();
    HANDLE copier = nullptr, output = nullptr;
    if (!log.IsNull()) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE read = nullptr;
        if (CreatePipe(&read, &output, &inherit, 0)) {
            SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
            OUTPUTCOPY *copy = new OUTPUTCOPY{read, log, (long long)Settings.StdoutLogMaxKB * 1024};
            copier = OSYS::CreateThread(CopyOutput, copy);
            if (!copier) {
                CloseHandle(read);
                delete copy;
            }
        } else {
            output = nullptr;
        }
    }
    HANDLE watch = OSYS::CreateThread(LateStopWatch, this);
    HANDLE process = StartProgram(program, work, output);
    // The program holds the pipe's other end now: the copy ends when the program (and
    // whatever it started with its output) has gone.
    if (output)
        CloseHandle(output);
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
    if (copier && !OSYS::WaitThread(copier, 10000))
        CloseHandle(copier);
    if (process) {
        InterlockedExchangePointer(&hProgram, nullptr);
        CloseHandle(process);
    }
    ProgramPid = 0;
    LogPrintf("START PROGRAM: return\n");
}

void APPSERVICE::Run()
{
    if (!TextsFit)
        return;
    // The window library loads late (after "running"), and is set up here, on the service
    // thread: under Wine its first window call from inside the control handler never
    // returns.
    GetDesktopWindow();
    WindowsReady = 1;
    STRING dir = PATHS::DirectoryPart(ModuleFileName().Buffer, TRUE);
    STRING program = PATHS::JoinPath(dir, AppExe);
    STRING work = ServedWorkingDirectory(dir);
    STRING log;
    if (!Settings.StdoutLog.IsNull() && Settings.StdoutLog.StrLen > 0)
        log = IsAbsolute(Settings.StdoutLog.Buffer) ? Settings.StdoutLog : PATHS::JoinPath(dir, Settings.StdoutLog.Buffer);
    LogPrintf("APPSERVICE::Run %s in %s, stop by %s, output to %s\n", program.Buffer, work.Buffer,
              StopMethodNames[Settings.StopMethod], log.IsNull() ? "nowhere" : log.Buffer);
    RESTARTPOLICY policy(Settings);
    for (;;) {
        RunOnce(program, work, log);
        if (!Settings.Restart || StopRequested)
            break;
        int delay = policy.NextDelay(OSYS::Time());
        if (delay < 0) {
            LogPrintf("APPSERVICE::Run %s ended by itself; %d restarts within an hour, the service stops\n",
                      AppExe, Settings.RestartsPerHour);
            SetSpecificExit(SERVICE_EXIT_RESTART_LIMIT);
            STRING text;
            text.Format("%s ended by itself after %d restarts within an hour; the service stops.", AppExe,
                        Settings.RestartsPerHour);
            ReportToEventLog(SERVICE_EXIT_RESTART_LIMIT, text.Buffer);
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

namespace {

struct WINDOWSOF {
    DWORD Pid;
    int Posted;
};

BOOL CALLBACK CloseIfOwned(HWND window, LPARAM arg)
{
    WINDOWSOF *of = reinterpret_cast<WINDOWSOF *>(arg);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == of->Pid && PostMessageA(window, WM_CLOSE, 0, 0))
        of->Posted++;
    return TRUE;
}

}  // namespace

BOOL APPSERVICE::CloseWindows()
{
    WINDOWSOF of = {ProgramPid, 0};
    if (of.Pid)
        EnumWindows(CloseIfOwned, reinterpret_cast<LPARAM>(&of));
    LogPrintf("APPSERVICE::CloseWindows pid %lu: %d windows\n", (unsigned long)of.Pid, of.Posted);
    return of.Posted > 0;
}

BOOL APPSERVICE::SendCtrlC()
{
    DWORD pid = ProgramPid;
    if (!pid)
        return FALSE;
    // The event goes to every process of the console we attach to, this one too: it
    // ignores the event while it is attached.
    FreeConsole();
    BOOL attached = AttachConsole(pid);
    BOOL sent = FALSE;
    if (attached) {
        SetConsoleCtrlHandler(nullptr, TRUE);
        sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        FreeConsole();
    }
    LogPrintf("APPSERVICE::SendCtrlC pid %lu attached=%d sent=%d (%lu)\n", (unsigned long)pid, attached ? 1 : 0,
              sent ? 1 : 0, sent ? 0ul : (unsigned long)GetLastError());
    return sent;
}

BOOL APPSERVICE::DeliverStop()
{
    switch (Settings.StopMethod) {
    case STOP_CTRLC:
        return SendCtrlC();
    case STOP_CLOSE:
        return CloseWindows();
    case STOP_TERMINATE: {
        HANDLE process = hProgram;
        BOOL ok = process && TerminateProcess(process, 0);
        LogPrintf("APPSERVICE::Terminate %s rc=%d\n", AppExe, ok ? 1 : 0);
        return ok;
    }
    default:
        return PostQuit();
    }
}

void APPSERVICE::OnStop()
{
    if (!TextsFit)
        return;
    if (!InterlockedExchange(&StopRequested, 1))
        StopTick = GetTickCount();
    StopEvent.Set();
    // Right after the start the program may not have opened its window yet. Until Run
    // has set up the window library the watch thread delivers the stop.
    BOOL windows = Settings.StopMethod == STOP_WINDOW || Settings.StopMethod == STOP_CLOSE;
    if ((windows && !WindowsReady) || !DeliverStop())
        InterlockedExchange(&StopWanted, 1);
}

DWORD WINAPI APPSERVICE::LateStopWatch(void *arg)
{
    APPSERVICE *self = static_cast<APPSERVICE *>(arg);
    BOOL closed = FALSE, ended = FALSE;
    while (!self->ProgramEnded.Wait(100)) {
        if (self->StopWanted && self->DeliverStop())
            InterlockedExchange(&self->StopWanted, 0);
        int timeout = self->Settings.StopTimeout;
        if (!self->StopRequested || timeout <= 0 || ended)
            continue;
        // A program that has not ended is asked to close its windows after the time-out,
        // and ended after twice the time-out, whatever the stop method.
        DWORD waited = GetTickCount() - self->StopTick;
        if (!closed && waited >= (DWORD)timeout * 1000) {
            HWND window = self->AppWinClass[0] ? FindWindowA(self->AppWinClass, nullptr) : nullptr;
            LogPrintf("APPSERVICE::StopTimeout %d s: closing %p\n", timeout, (void *)window);
            if (window)
                PostMessageA(window, WM_CLOSE, 0, 0);
            else
                self->CloseWindows();
            closed = TRUE;
        }
        HANDLE process = self->hProgram;
        if (process && waited >= (DWORD)timeout * 2000) {
            BOOL ok = TerminateProcess(process, 1);
            LogPrintf("APPSERVICE::StopTimeout %d s: ending %s rc=%d\n", timeout, self->AppExe, ok ? 1 : 0);
            ended = TRUE;
        }
    }
    return 0;
}

void ReportToEventLog(DWORD code, const char *text)
{
    HANDLE source = RegisterEventSourceA(nullptr, "Arvex Service Controller");
    BOOL ok = FALSE;
    if (source) {
        const char *strings[1] = {text};
        ok = ReportEventA(source, EVENTLOG_ERROR_TYPE, 0, code, nullptr, 1, 0, strings, nullptr);
        DeregisterEventSource(source);
    }
    LogPrintf("SERVICE: event log %lu rc=%d: %s\n", (unsigned long)code, ok ? 1 : 0, text);
}

namespace {

// A failed condition in the service process: nobody would see a box, and the service
// would hang behind it.
void ConditionToEventLog(const char *condtext, const char *file, int line, const char *info)
{
    STRING text;
    text.Format("Unexpected condition: %s (%s line %d): %s", NullGuard(condtext, "condition"), NullGuard(file, "file"),
                line, NullGuard(info, "info"));
    ReportToEventLog(1, text.Buffer);
}

// The service as the manager starts it: its name, program and settings are known only
// once service.cfg has been read, which happens after "start pending" is out.
class LAUNCHSERVICE : public APPSERVICE {
public:
    explicit LAUNCHSERVICE(HINSTANCE instance) : APPSERVICE(instance, "", "", "") {}

    BOOL Init() override
    {
        std::vector<SERVICECFGMESSAGE> messages;
        STRING file = ServiceConfigFileName();
        const char *toolong = nullptr;
        int rc = LoadServiceConfig(ServiceConfig, file.Buffer, &toolong, &messages);
        for (const SERVICECFGMESSAGE &m : messages)
            LogPrintf("SERVICE: %s\n", ServiceCfgMessageLine(file.Buffer, m, false).c_str());
        if (rc != CONFIG_OK) {
            STRING text = ConfigErrorText(messages, LANGUAGE_ENGLISH);
            LogPrintf("SERVICE: start failed (%d): %s\n", SERVICE_EXIT_CONFIG, text.Buffer);
            ReportToEventLog(SERVICE_EXIT_CONFIG, text.Buffer);
            SetSpecificExit(SERVICE_EXIT_CONFIG);
            SetLastError(ERROR_SERVICE_SPECIFIC_ERROR);
            return FALSE;
        }
        SetTexts(ConfigValue("AppName"), ConfigValue("AppWinClass"), ConfigValue("AppExe"));
        const char *wrong = nullptr;
        Supervise(ReadSupervision(ServiceConfig, &wrong));
        if (wrong)
            LogPrintf("SERVICE: %s in service.cfg is not a number in its range; its default is used\n", wrong);
        SetLastError(0);
        return TRUE;
    }
};

}  // namespace

BOOL RunAsService(HINSTANCE instance)
{
    int quiet = LogQuietAssertions();
    SetQuietAssertions(1);
    SetAssertHook(ConditionToEventLog);
    BOOL ran;
    {
        LAUNCHSERVICE service(instance);
        ran = service.RunDispatcher();
    }
    if (!ran) {
        // Started by hand: boxes as always.
        SetAssertHook(nullptr);
        SetQuietAssertions(quiet);
    }
    return ran;
}
