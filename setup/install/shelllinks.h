// Shell links (.LNK) and Internet shortcuts (.URL), written through the shell's COM
// objects. The caller's thread must have COM initialised.
#pragma once

#include "setup/core/startmenu.h"

// Writes job.File; FALSE (after an assertion report) when the link could not be made.
BOOL WriteShortcut(const SHORTCUTJOB &job);
