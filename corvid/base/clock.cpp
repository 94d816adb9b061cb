// The millisecond clock and the ISO date, the same on every platform; the local time
// and the locale's texts come from clock_win.cpp or clock_posix.cpp.
#include "corvid/base/clock.h"

#include <ctime>

namespace {

int MillisecondBase = -1;

// The base is the program's start, taken before any main routine runs.
struct MillisecondsStart {
    MillisecondsStart() { OSYS::Milliseconds(TRUE); }
} millisecondsStart;

}  // namespace

int OSYS::Milliseconds(BOOL reset)
{
    LOCALTIME t = LocalTimeNow();
    int now = (((t.Day * 24 + t.Hour) * 60 + t.Minute) * 60 + t.Second) * 1000 + t.Millisecond;
    if (MillisecondBase == -1 || reset) {
        MillisecondBase = now;
        return 0;
    }
    return now - MillisecondBase;
}

int OSYS::Time()
{
    return static_cast<int>(time(nullptr));
}

STRING OSYS::DateISO()
{
    LOCALTIME t = LocalTimeNow();
    STRING s;
    s.Format("%04d-%02d-%02d", t.Year, t.Month, t.Day);
    return s;
}
