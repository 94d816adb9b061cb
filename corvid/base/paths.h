// Paths taken apart and put together, and what a path names on the disk. Separators
// are backslash, slash and colon (a drive), on every platform.
#pragma once

#include "corvid/base/strings.h"

#ifdef _WIN32
const char PATH_SEPARATOR[] = "\\";
#else
const char PATH_SEPARATOR[] = "/";
#endif

namespace PATHS {

BOOL IsSeparator(char c);
// Index of the last separator in path; -1 when there is none (or no path).
int LastSeparator(const char *path);

// The text before the last separator, "." when there is none (also for a null path).
// keeproot: a root keeps its separator ("C:\x" gives "C:\", "\x" gives "\"), since "C:"
// or "" alone would name the drive's current folder; the frame's program directory needs
// that. Without keeproot the text is cut plainly ("C:\x" gives "C:"), as FILEPATH::Directory
// promises.
STRING DirectoryPart(const char *path, BOOL keeproot);
// The text behind the last separator; the whole text when there is none.
STRING NamePart(const STRING &path);

// dir, then separator unless dir already ends in one, then name; a null dir counts as
// empty (and gives separator + name). slashends: "/" at the end of dir counts too (the
// frame's paths); FILEPATH's Windows paths count only "\".
STRING JoinPath(const STRING &dir, const char *name, const char *separator = PATH_SEPARATOR,
                BOOL slashends = TRUE);

// A file or a directory by that name exists (FILEPATH::Exists, the data dialogs' "file
// exists" rule). Empty or null paths exist nowhere.
BOOL Exists(const char *path);
// An existing file that is not a directory (service.cfg named by /CFG, the main.cpp that
// marks a build tree).
BOOL IsFile(const char *path);
// An existing directory; on Windows "C:" and a trailing backslash are accepted too.
BOOL IsDirectory(const char *path);

}  // namespace PATHS
