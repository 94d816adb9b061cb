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

class APPSERVICE : public NTSERVICE {
public:
    char AppExe[SERVICE_TEXTMAX];
    char AppWinClass[SERVICE_TEXTMAX];

    // FALSE from Fits() when a text did not fit its buffer; the object then refuses to run.
    APPSERVICE(HINSTANCE instance, const char *name, const char *winclass, const char *exe);
    ~APPSERVICE() override;

    BOOL Fits() const { return TextsFit; }
    // Restart, stop time-out and recovery settings; without a call all stay off.
    void Supervise(const SUPERVISION &settings) { Settings = settings; }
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

private:
    BOOL TextsFit;
    SUPERVISION Settings;
    // A stop that came while the program had no window yet; delivered once it has one.
    volatile LONG StopWanted;
    // Any stop request: no restart follows, and the stop time-out runs from StopTick.
    volatile LONG StopRequested;
    volatile DWORD StopTick;
    EVENTSEM ProgramEnded;
    EVENTSEM StopEvent;
    HANDLE hProgram;  // the running program, while Run waits for it

    // Runs the program once and waits for its end.
    void RunOnce(const STRING &program, const STRING &work);

    // Posts WM_QUIT to the program's window; FALSE when there is none.
    BOOL PostQuit();
    static DWORD WINAPI LateStopWatch(void *arg);
};

// For a service.cfg that cannot be used: when the service control manager started this
// process, reports the failure to the event log and to the manager (service-specific
// exit code) and returns TRUE; FALSE for a start by hand, which shows its box instead.
BOOL ReportStartFailureToManager(DWORD code, const char *text);

// The directory that the served program runs in, for the directory of service.exe:
// a trailing "\Debug" or "\Release" is cut when dir\..\main.cpp exists.
STRING ServedWorkingDirectory(const STRING &dir);
