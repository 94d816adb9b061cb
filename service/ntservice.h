// NTSERVICE: one service of this process under the service control manager, and
// APPSERVICE, the service that runs the configured program while it is up.
#pragma once

#include <windows.h>

#include "corvid/os/osys.h"
#include "service/serviceconfig.h"
#include "service/supervision.h"

// Owns one handle of the service control manager (the manager or a service in it).
class SCMHANDLE {
public:
    SC_HANDLE h;
    explicit SCMHANDLE(SC_HANDLE handle) : h(handle) {}
    ~SCMHANDLE()
    {
        if (h)
            CloseServiceHandle(h);
    }
    SCMHANDLE(const SCMHANDLE &) = delete;
    SCMHANDLE &operator=(const SCMHANDLE &) = delete;
};

class NTSERVICE {
public:
    const char *Name;               // points into the configuration table, not copied
    SERVICE_STATUS_HANDLE hStatus;
    SERVICE_STATUS Status;
    CRITSECT Lock;                  // guards every status report
    HINSTANCE hInstance;
    BOOL StopReported;

    NTSERVICE(HINSTANCE instance, const char *name, DWORD controlsaccepted);
    virtual ~NTSERVICE();
    NTSERVICE(const NTSERVICE &) = delete;
    NTSERVICE &operator=(const NTSERVICE &) = delete;

    virtual const char *GetDependencies();
    virtual void Run() = 0;
    virtual BOOL Init();
    virtual void OnStop();
    virtual void OnInterrogate();
    virtual void OnPause();
    virtual void OnContinue();
    virtual void OnShutdown();
    virtual BOOL OnUserControl(DWORD code);

    BOOL IsInstalled(const char *name);
    BOOL Install(DWORD starttype);
    // account: null for the local system account, else a built-in account's name.
    BOOL Install(DWORD starttype, const char *account);
    BOOL Delete();
    BOOL RunDispatcher();
    void SetStatus(DWORD state);

    static void WINAPI ServiceMain(DWORD argc, LPSTR *argv);
    static void WINAPI ControlHandler(DWORD code);

protected:
    BOOL Initialize();
    // Reports the state as it is at the moment of the report.
    void ReportCurrentStatus();
};

// Service-specific exit codes (WIN32_EXIT_CODE 1066): service.cfg could not be used,
// and the program ended once more after the hourly number of restarts.
#define SERVICE_EXIT_CONFIG 100
#define SERVICE_EXIT_RESTART_LIMIT 101

class APPSERVICE : public NTSERVICE {
public:
    char AppExe[SERVICE_TEXTMAX];
    char AppWinClass[SERVICE_TEXTMAX];

    // FALSE from Fits() when a text did not fit its buffer; the object then refuses to run.
    APPSERVICE(HINSTANCE instance, const char *name, const char *winclass, const char *exe);
    ~APPSERVICE() override;

    BOOL Fits() const { return TextsFit; }
    // Restart, stop time-out and recovery settings, how the program is started and
    // stopped and how the service is registered; without a call all keep their defaults.
    void Supervise(const SUPERVISION &settings) { Settings = settings; }
    // The start type and account come from the settings; starttype is used for "auto".
    BOOL Install(DWORD starttype);

    const char *GetDependencies() override;
    void Run() override;
    BOOL Init() override;
    void OnStop() override;
    void OnInterrogate() override;
    void OnPause() override;
    void OnContinue() override;
    void OnShutdown() override;
    BOOL OnUserControl(DWORD code) override;

protected:
    // For a service whose texts are known only once its configuration is read.
    BOOL SetTexts(const char *name, const char *winclass, const char *exe);
    // Reported with "stopped": ERROR_SERVICE_SPECIFIC_ERROR and this code.
    void SetSpecificExit(DWORD code);

private:
    BOOL TextsFit;
    SUPERVISION Settings;
    volatile DWORD ProgramPid;
    volatile LONG WindowsReady;  // set once Run has made its first window call
    // A stop that came while the program had no window yet; delivered once it has one.
    volatile LONG StopWanted;
    // Any stop request: no restart follows, and the stop time-out runs from StopTick.
    volatile LONG StopRequested;
    volatile DWORD StopTick;
    EVENTSEM ProgramEnded;
    EVENTSEM StopEvent;
    HANDLE hProgram;  // the running program, while Run waits for it

    // Runs the program once and waits for its end.
    void RunOnce(const STRING &program, const STRING &work, const STRING &log);
    HANDLE StartProgram(const STRING &program, const STRING &work, HANDLE output);

    // Asks the program to end by the configured method; FALSE when that could not be
    // delivered yet (no window, no console).
    BOOL DeliverStop();
    // Posts WM_QUIT to the program's window; FALSE when there is none.
    BOOL PostQuit();
    // Posts WM_CLOSE to the program's top-level windows; FALSE when it has none.
    BOOL CloseWindows();
    // Ctrl+C to the program's own console.
    BOOL SendCtrlC();
    static DWORD WINAPI LateStopWatch(void *arg);
};

// The service process as the service control manager starts it: reports "start
// pending", then reads and checks service.cfg, and runs the program. When this process
// was not started by the manager it returns FALSE at once and nothing has happened;
// otherwise TRUE once the service has stopped. Condition reports are quiet and go to
// the event log while the dispatcher runs.
BOOL RunAsService(HINSTANCE instance);

// Writes an error to the event log (source "Arvex Service Controller").
void ReportToEventLog(DWORD code, const char *text);

// The directory that the served program runs in, for the directory of service.exe:
// a trailing "\Debug" or "\Release" is cut when dir\..\main.cpp exists.
STRING ServedWorkingDirectory(const STRING &dir);
