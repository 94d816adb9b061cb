#include "service/supervision.h"

#include <cstdlib>
#include <cstring>

const char *const StopMethodNames[STOP_METHODS] = {"window", "ctrlc", "close", "terminate"};
const char *const StartTypeNames[START_TYPES] = {"auto", "delayed", "manual", "disabled"};
const char *const AccountNames[ACCOUNTS] = {"LocalSystem", "LocalService", "NetworkService"};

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
    {"StdoutLogMaxKB", &SUPERVISION::StdoutLogMaxKB, 0, 1048576},
};

const struct {
    const char *Key;
    int SUPERVISION::*Field;
    const char *const *Names;
    int Count;
} Choices[] = {
    {"StopMethod", &SUPERVISION::StopMethod, StopMethodNames, STOP_METHODS},
    {"StartType", &SUPERVISION::StartType, StartTypeNames, START_TYPES},
    {"Account", &SUPERVISION::Account, AccountNames, ACCOUNTS},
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
      Recovery(FALSE), RecoveryDelay(60), StopMethod(STOP_WINDOW), Arguments("/service"), StartType(START_AUTO),
      Account(ACCOUNT_LOCALSYSTEM), StdoutLogMaxKB(10240)
{
}

int ChoiceIndex(const char *const *names, int count, const char *value)
{
    if (!value)
        return -1;
    std::string v(value);
    size_t from = v.find_first_not_of(" \t");
    size_t to = v.find_last_not_of(" \t");
    v = from == std::string::npos ? std::string() : v.substr(from, to - from + 1);
    for (int i = 0; i < count; i++)
        if (StrICmp(v.c_str(), names[i], 0) == 0)
            return i;
    return -1;
}

std::vector<std::string> EnvironmentEntries(const char *value, std::string *bad)
{
    std::vector<std::string> entries;
    if (bad)
        bad->clear();
    std::string text = value ? value : "";
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        std::string entry = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        size_t eq = entry.find('=');
        if (!entry.empty()) {
            if (eq == 0 || eq == std::string::npos) {
                if (bad && bad->empty())
                    *bad = entry;
            } else {
                entries.push_back(entry);
            }
        }
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return entries;
}

namespace {

std::string EntryName(const std::string &entry)
{
    // Entries such as "=C:=C:\\" name a drive's folder; their name starts behind the first "=".
    size_t eq = entry.find('=', 1);
    return entry.substr(0, eq);
}

}  // namespace

std::string EnvironmentBlock(const std::vector<std::string> &own, const std::vector<std::string> &added)
{
    std::string block;
    for (const std::string &entry : own) {
        bool replaced = false;
        for (const std::string &a : added)
            replaced = replaced || StrICmp(EntryName(entry).c_str(), EntryName(a).c_str(), 0) == 0;
        if (!replaced && !entry.empty())
            block.append(entry).push_back('\0');
    }
    for (const std::string &a : added)
        block.append(a).push_back('\0');
    block.push_back('\0');
    return block;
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
    for (const auto &c : Choices) {
        if (!config.HasKey(c.Key))
            continue;
        int n = ChoiceIndex(c.Names, c.Count, config.Get(c.Key)->Buffer);
        if (n >= 0)
            s.*c.Field = n;
        else
            blame(c.Key);
    }
    if (config.HasKey("AppArguments")) {
        s.Arguments = *config.Get("AppArguments");
        s.Arguments.NotNull();
    }
    if (config.HasKey("StdoutLog") && config.Get("StdoutLog")->StrLen > 0)
        s.StdoutLog = *config.Get("StdoutLog");
    if (config.HasKey("Environment")) {
        std::string bad;
        s.Environment = *config.Get("Environment");
        EnvironmentEntries(s.Environment.Buffer, &bad);
        if (!bad.empty())
            blame("Environment");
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
