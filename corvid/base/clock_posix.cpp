// The local time and the date and time texts for the native build.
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

}  // namespace

OSYS::LOCALTIME OSYS::LocalTimeNow()
{
    int ms;
    struct tm t = LocalNow(&ms);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms};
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
