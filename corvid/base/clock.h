// The millisecond clock and the date and time texts of the log and the documents.
#pragma once

#include "corvid/base/strings.h"

namespace OSYS {
// The local time now; the month counts from 1. The platform side supplies it.
struct LOCALTIME {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
LOCALTIME LocalTimeNow();
// Milliseconds since the program started (or the last reset).
int Milliseconds(BOOL reset);
// Seconds since 1970.
int Time();
// Today as YYYY-MM-DD.
STRING DateISO();
// Today in the user's short date format.
STRING DateText();
// Now as HH:MM:SS.
STRING TimeText();
void Sleep(int ms);
}  // namespace OSYS
