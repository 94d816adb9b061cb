// The uninstaller's decisions that need no Windows API: which listed files may be
// deleted, which folders may be deleted as a whole tree, the feedback mail's target and
// subject, the settings root of a product key and the relaunch command.
#pragma once
#include "corvid/base/strings.h"

// Used when the registration has no "UninstallEmail"; the option FEEDBACKMAIL replaces it.
#define UNINSTALL_DEFAULT_EMAIL "uninstall-feedback@arvex.example;mail.arvex.example"

namespace UNINSTALLRULES {

// Text after the last "\", "/" or ":" (the whole text when there is none).
STRING FileNamePart(const char *path);

// TRUE when the file-name part of field equals, in any case, a field of the "|" list.
BOOL IsProtected(const char *field, const char *protectlist);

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
