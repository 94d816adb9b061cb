// The clock and the date texts for the native build.
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "corvid/base/clock.h"

namespace {

struct tm LocalNow(int *millis)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    localtime_r(&tv.tv_sec, &t);
    if (millis)
        *millis = static_cast<int>(tv.tv_usec / 1000);
    return t;
}

int MillisecondBase = -1;

struct MillisecondsStart {
    MillisecondsStart() { OSYS::Milliseconds(TRUE); }
} millisecondsStart;

}  // namespace

int OSYS::Milliseconds(BOOL reset)
{
    int ms;
    struct tm t = LocalNow(&ms);
    int now = (((t.tm_mday * 24 + t.tm_hour) * 60 + t.tm_min) * 60 + t.tm_sec) * 1000 + ms;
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
    struct tm t = LocalNow(nullptr);
    STRING s;
    s.Format("%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return s;
}

STRING OSYS::DateText()
{
    struct tm t = LocalNow(nullptr);
    char buf[64];
    strftime(buf, sizeof(buf), "%x", &t);
    return STRING(buf);
}

STRING OSYS::TimeText()
{
    struct tm t = LocalNow(nullptr);
    char buf[64];
    strftime(buf, sizeof(buf), "%H:%M:%S", &t);
    return STRING(buf);
}

void OSYS::Sleep(int ms)
{
    usleep(static_cast<useconds_t>(ms) * 1000);
}
