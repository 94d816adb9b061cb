#include "service/supervision.h"

#include <cstdlib>
#include <cstring>

namespace {

struct KEYRANGE {
    const char *Key;
    int SUPERVISION::*Field;
    int Lowest, Highest;
};

const KEYRANGE Numbers[] = {
    {"RestartDelay", &SUPERVISION::RestartDelay, 0, 3600},
    {"RestartDelayMax", &SUPERVISION::RestartDelayMax, 0, 86400},
    {"RestartsPerHour", &SUPERVISION::RestartsPerHour, 1, 60},
    {"StopTimeout", &SUPERVISION::StopTimeout, 0, 3600},
    {"RecoveryDelay", &SUPERVISION::RecoveryDelay, 0, 86400},
};

const struct {
    const char *Key;
    BOOL SUPERVISION::*Field;
} Switches[] = {
    {"RestartOnExit", &SUPERVISION::Restart},
    {"Recovery", &SUPERVISION::Recovery},
};

// A whole decimal number within [lowest, highest], blanks around it allowed.
BOOL ReadNumber(const STRING *value, int lowest, int highest, int *out)
{
    if (!value || value->IsNull())
        return FALSE;
    const char *p = value->Buffer;
    while (*p == ' ' || *p == '\t' || *p == '\r')
        p++;
    char *end = nullptr;
    long n = strtol(p, &end, 10);
    if (end == p)
        return FALSE;
    while (*end == ' ' || *end == '\t' || *end == '\r')
        end++;
    if (*end || n < lowest || n > highest)
        return FALSE;
    *out = (int)n;
    return TRUE;
}

}  // namespace

SUPERVISION::SUPERVISION()
    : Restart(FALSE), RestartDelay(5), RestartDelayMax(300), RestartsPerHour(5), StopTimeout(0),
      Recovery(FALSE), RecoveryDelay(60)
{
}

SUPERVISION ReadSupervision(STRINGARRAY &config, const char **wrong)
{
    SUPERVISION s;
    if (wrong)
        *wrong = nullptr;
    auto blame = [wrong](const char *key) {
        if (wrong && !*wrong)
            *wrong = key;
    };
    for (const auto &sw : Switches) {
        if (!config.HasKey(sw.Key))
            continue;
        int n = 0;
        if (ReadNumber(config.Get(sw.Key), 0, 1, &n))
            s.*sw.Field = n ? TRUE : FALSE;
        else
            blame(sw.Key);
    }
    for (const auto &k : Numbers) {
        if (!config.HasKey(k.Key))
            continue;
        int n = 0;
        if (ReadNumber(config.Get(k.Key), k.Lowest, k.Highest, &n))
            s.*k.Field = n;
        else
            blame(k.Key);
    }
    if (s.RestartDelayMax < s.RestartDelay)
        s.RestartDelayMax = s.RestartDelay;
    return s;
}

RESTARTPOLICY::RESTARTPOLICY(const SUPERVISION &settings) : Settings(settings), Count(0)
{
    memset(Restarts, 0, sizeof Restarts);
}

void RESTARTPOLICY::Forget(long long now)
{
    int keep = 0;
    for (int i = 0; i < Count; i++)
        if (now - Restarts[i] < 3600)
            Restarts[keep++] = Restarts[i];
    Count = keep;
}

int RESTARTPOLICY::RecentRestarts(long long now)
{
    Forget(now);
    return Count;
}

int RESTARTPOLICY::NextDelay(long long now)
{
    Forget(now);
    if (Count >= Settings.RestartsPerHour || Count >= MAXRECORDED)
        return -1;
    long long delay = Settings.RestartDelay;
    for (int i = 0; i < Count && delay < Settings.RestartDelayMax; i++)
        delay *= 2;
    if (delay > Settings.RestartDelayMax)
        delay = Settings.RestartDelayMax;
    Restarts[Count++] = now;
    return (int)delay;
}
