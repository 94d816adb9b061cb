// Starting setup again with administrator rights, for a machine-wide installation or
// removal started by a user without them. The child gets the same command line and
// "-elevated", so that it never asks again.
#pragma once

#include <windows.h>

#include "corvid/base/strings.h"

namespace ELEVATION {
// TRUE when this process is the elevated child of such a start.
BOOL IsElevatedChild();
// TRUE when the process lacks the rights a machine-wide run needs and the system can
// grant them (UAC).
BOOL Needed();
// Starts program with args in dir through the "runas" verb and returns its process
// handle (the caller closes it); NULL when it could not be started, with why in the log.
HANDLE StartElevated(const char *program, const char *args, const char *dir);
// Starts the program again through the "runas" verb with this process's arguments and
// extra (may be empty), waits for it and returns its exit code; -1 when it could not be
// started (the user declined, or the system refused), with why in the log.
int Relaunch(const char *program, const char *extra);
}  // namespace ELEVATION
