// What the portable log and report code needs from the operating system.
// arvex_win.cpp supplies it for Windows, arvex_posix.cpp for the native tests.
#pragma once

#include <cstdint>
#include <string>

namespace ARVEXPLAT {

// Opens the log for writing, others may read it. keep: open or create and go to the
// end; else create new or empty it. hard: every write goes through to the disk.
// NULL when it cannot be opened.
void *OpenLog(const char *name, int keep, int hard);
void WriteLog(void *file, const char *data, int len);
void CloseLog(void *file);

void DebugOutput(const char *line);

// The line lock; waiting has no time limit. UnlockLine is 0 when the release failed.
void LockLine();
int UnlockLine();

int MillisecondsSinceMidnight();
int MillisecondPart();  // of the current local time, 0..999
unsigned ThreadId();

int LastError();
void SetLastError(int code);
// The report box: 1 for Yes, 0 for No. Where there is no box, 1.
int AskContinue(const char *text, const char *caption);
// Breaks into an attached debugger; without one it does nothing.
void DebugBreakRequest();

}  // namespace ARVEXPLAT
