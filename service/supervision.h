// Supervision of the served program: restart after an unrequested end, the stop
// time-out and the recovery actions, all off unless service.cfg asks for them.
#pragma once

#include "corvid/base/stringarray.h"

struct SUPERVISION {
    BOOL Restart;             // RestartOnExit: start the program again when it ends by itself
    int RestartDelay;         // seconds before the first restart
    int RestartDelayMax;      // the delay doubles with each restart of the last hour up to this
    int RestartsPerHour;      // more restarts within an hour stop the service instead
    int StopTimeout;          // seconds after a stop request before the window is closed; 0 waits
    BOOL Recovery;            // register restart actions with the service control manager
    int RecoveryDelay;        // seconds before the manager restarts a crashed service

    SUPERVISION();
};

// The supervision keys of a loaded service.cfg; a missing key or one that is not a
// number in its range keeps the default. *wrong names the first such key, or is null.
SUPERVISION ReadSupervision(STRINGARRAY &config, const char **wrong);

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
