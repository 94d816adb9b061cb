// The millisecond clock and the date and time texts, from the local time.
#include <windows.h>

#include <ctime>

#include "corvid/base/clock.h"

namespace {

int MillisecondsOfMonth()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return (((st.wDay * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
}

int MillisecondBase = -1;

// The base is the program's start, taken before any main routine runs.
struct MillisecondsStart {
    MillisecondsStart() { OSYS::Milliseconds(TRUE); }
} millisecondsStart;

}  // namespace

int OSYS::Milliseconds(BOOL reset)
{
    int now = MillisecondsOfMonth();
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
    SYSTEMTIME st;
    GetLocalTime(&st);
    STRING s;
    s.Format("%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
    return s;
}

STRING OSYS::DateText()
{
    char buf[64] = "";
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, sizeof(buf));
    return STRING(buf);
}

STRING OSYS::TimeText()
{
    char buf[64] = "";
    GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH:mm:ss", buf, sizeof(buf));
    return STRING(buf);
}

void OSYS::Sleep(int ms)
{
    ::Sleep(static_cast<DWORD>(ms));
}
