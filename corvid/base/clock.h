// The millisecond clock and the date and time texts of the log and the documents.
#pragma once

#include "corvid/base/strings.h"

namespace OSYS {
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
