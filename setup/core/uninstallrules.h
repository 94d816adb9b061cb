// The uninstaller's decisions that need no Windows API: which listed files may be
// deleted, which folders may be deleted as a whole tree, the feedback mail's target and
// subject, the settings root of a product key and the relaunch command.
#pragma once
#include <vector>

#include "corvid/base/strings.h"

// Used when the registration has no "UninstallEmail"; the option FEEDBACKMAIL replaces it.
#define UNINSTALL_DEFAULT_EMAIL "uninstall-feedback@arvex.example;mail.arvex.example"

namespace UNINSTALLRULES {

// Text after the last "\", "/" or ":" (the whole text when there is none).
STRING FileNamePart(const char *path);

// Compares two names (UTF-8) as the file system would; the default compares ASCII
// letters without regard to case and every other byte exactly.
typedef BOOL (*SAMENAME)(const char *a, const char *b);

// path with "\" and "/" alike as "/", repeated separators and "." parts dropped; no
// leading or trailing separator.
STRING NormalPath(const char *path);

// TRUE when an entry of the "|" list protects field (both relative to the installation
// folder): an entry with a folder part names that path ("\" and "/" alike), an entry
// without one names the file of that name in any folder. Names compare through same.
BOOL IsProtected(const char *field, const char *protectlist, SAMENAME same = nullptr);

// The folders that the listed files ("|" list, relative) lie in and those above them up
// to the installation folder (not included), each once, deepest first; a field ending in
// a separator names a folder itself. Fields that would leave the folder are skipped.
// Names compare through same.
std::vector<STRING> ListedFolders(const char *files, SAMENAME same = nullptr);

// TRUE when field names a file below the installation directory: not empty, no drive or
// ":" at all, no leading separator, no "." or ".." component.
BOOL StaysInside(const char *field);

// Canonical form for comparing folders: "/" as "\", repeated separators as one, no
// trailing separator, upper case. A NULL STRING for a path that is not absolute
// ("X:\..." or "\\server\share\...") or that holds a "." or ".." component.
STRING CanonicalFolder(const char *path);

// TRUE when dir may be deleted as a whole tree: it is absolute, not a drive's root or a
// network share's root, and neither equal to nor above any of the guarded folders
// (NULL or empty entries are skipped).
BOOL MayDeleteTree(const char *dir, const STRING *guarded, int count);

// Splits "recipient;host". TRUE only when the recipient holds "@" and the host ".".
BOOL FeedbackTarget(const char *setting, STRING &recipient, STRING &host);

// product + " V" + version + " uninstall", version "0.00" when empty.
STRING FeedbackSubject(const char *product, const char *version);

// "Dravo" for a product key beginning with "Hollowgate" (any case), else "Arvex".
const char *SettingsRootWord(const char *productkey);

// -remove "KEY" -final -parent PID, with the mail setting passed on when it is given.
STRING RelaunchArguments(const char *productkey, unsigned long parentpid, const char *feedbackmail);

// Name of the private folder for the relaunched copy, from random bytes.
STRING RelaunchFolderName(const unsigned char *random, int count);

}  // namespace UNINSTALLRULES
