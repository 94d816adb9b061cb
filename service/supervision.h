// Supervision of the served program: restart after an unrequested end, the stop
// time-out and the recovery actions, all off unless service.cfg asks for them; how the
// program is started and stopped, and how the service is registered.
#pragma once

#include <string>
#include <vector>

#include "corvid/base/stringarray.h"

// StopMethod: the quit message to the AppWinClass window (as always), Ctrl+C to the
// program's own console, WM_CLOSE to its top-level windows, or the end of its process.
enum STOPMETHOD { STOP_WINDOW, STOP_CTRLC, STOP_CLOSE, STOP_TERMINATE, STOP_METHODS };
// StartType at /INSTALL.
enum STARTTYPE { START_AUTO, START_DELAYED, START_MANUAL, START_DISABLED, START_TYPES };
// Account at /INSTALL: the built-in accounts only, none of which has a password.
enum SERVICEACCOUNT { ACCOUNT_LOCALSYSTEM, ACCOUNT_LOCALSERVICE, ACCOUNT_NETWORKSERVICE, ACCOUNTS };

// The values service.cfg spells them with, in enum order.
extern const char *const StopMethodNames[STOP_METHODS];
extern const char *const StartTypeNames[START_TYPES];
extern const char *const AccountNames[ACCOUNTS];

// The index of value among names (case-blind, blanks around it allowed), or -1.
int ChoiceIndex(const char *const *names, int count, const char *value);

struct SUPERVISION {
    BOOL Restart;             // RestartOnExit: start the program again when it ends by itself
    int RestartDelay;         // seconds before the first restart
    int RestartDelayMax;      // the delay doubles with each restart of the last hour up to this
    int RestartsPerHour;      // more restarts within an hour stop the service instead
    int StopTimeout;          // seconds after a stop request before the window is closed; 0 waits
    BOOL Recovery;            // register restart actions with the service control manager
    int RecoveryDelay;        // seconds before the manager restarts a crashed service
    int StopMethod;           // STOPMETHOD
    STRING Arguments;         // AppArguments: the program's command line after its name
    int StartType;            // STARTTYPE
    int Account;              // SERVICEACCOUNT
    STRING StdoutLog;         // where the program's output goes; null: nowhere
    int StdoutLogMaxKB;       // past this size the log moves to StdoutLog.1; 0: never
    STRING Environment;       // NAME=value|NAME2=value2, added to the program's environment

    SUPERVISION();
};

// The supervision keys of a loaded service.cfg; a missing key or one that is not a
// number in its range keeps the default. *wrong names the first such key, or is null.
SUPERVISION ReadSupervision(STRINGARRAY &config, const char **wrong);

// The entries of an Environment value ("NAME=value" each, "|" between them); *bad
// gets the first entry without a name, or is left empty.
std::vector<std::string> EnvironmentEntries(const char *value, std::string *bad);

// The environment block of the program: the service's own entries (each "NAME=value")
// with the added ones in place of those of the same name (case-blind), every entry
// followed by a NUL and the block by one more.
std::string EnvironmentBlock(const std::vector<std::string> &own, const std::vector<std::string> &added);

// When to restart: the delay grows with the restarts of the last hour and the limit
// counts them. Times are seconds of any steady clock.
class RESTARTPOLICY {
public:
    explicit RESTARTPOLICY(const SUPERVISION &settings);
    // Seconds to wait before the restart at time now, or -1 when the hourly limit is
    // reached (the restart is then not counted).
    int NextDelay(long long now);
    int RecentRestarts(long long now);

private:
    enum { MAXRECORDED = 64 };
    SUPERVISION Settings;
    long long Restarts[MAXRECORDED];  // times of the restarts of the last hour, oldest first
    int Count;
    void Forget(long long now);
};
