// The local time and the locale's date and time texts on Windows.
#include <windows.h>

#include "corvid/base/clock.h"

OSYS::LOCALTIME OSYS::LocalTimeNow()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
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
