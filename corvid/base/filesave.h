// Saving a file so that a failed write never costs its old contents: the bytes go to a
// temporary file beside it, which then replaces the old file in one move.
#pragma once

#include "corvid/base/strings.h"

// TRUE when every byte reached the temporary file and it replaced file. Otherwise the
// old file is as it was and the temporary file is gone.
BOOL SaveReplacing(const char *file, const STRING &bytes);
// The temporary file beside file that SaveReplacing writes first.
STRING ReplacementName(const char *file);

namespace FILESAVEPLAT {
// Writes the bytes to temp (created or emptied), makes them durable and moves temp over
// file; removes temp when any step fails. A temp that is no plain file is left alone.
BOOL WriteAndMove(const char *temp, const char *file, const char *data, int len);
}  // namespace FILESAVEPLAT
