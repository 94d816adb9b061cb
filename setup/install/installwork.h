// The installer's work apart from its pages, so that the wizard's pages and the
// unattended mode run the same steps: the copy of the product's files, the shortcuts
// and the clean-up after the archives.
#pragma once
#include <windows.h>

#include <cstdint>

#include "corvid/base/strings.h"
#include "setup/core/startmenu.h"
#include "setup/archive/unzipper.h"

namespace INSTALLWORK {

// How a copy run asks and reports. Retry gets an archive or entry that failed (ANSI)
// and answers TRUE to try again; Progress gets the first archive's percentage; Ask,
// when set, replaces the reader's overwrite question.
struct COPYCALLS {
    BOOL (*Retry)(void *context, const STRING &failed);
    void (*Progress)(void *context, int percent);
    UNZIPASK Ask;
    void *Context;
};

// setup.fil, then custom.fil when present, extracted into the install path, then the
// "CopyToDest" files. files receives the installed-files list (UTF-8), bytes their sizes.
// FALSE when Retry gave up: what was extracted stays, CopyToDest is not copied.
BOOL CopyProductFiles(const COPYCALLS &calls, STRING &files, uint64_t &bytes);

// The programs folder of all users (10) or of the current user (0), no trailing "\".
STRING ProgramsFolder(int folder);
// An existing folder we may write into.
BOOL FolderUsable(const STRING &folder);
// The page's choice made into the shortcuts to create: Start-menu entries or none, in
// the all-users folder or the user's, and the desktop entry.
SHORTCUTCHOICE ShortcutChoice(BOOL startmenu, BOOL allusers, BOOL desktop);
// Creates the Start-menu folder (the final file), the shortcuts and their registry
// lists. Returns the number of shortcuts written.
int MakeShortcuts(const SHORTCUTCHOICE &c);

// Deletes the "DeleteAfterExtract" files from the install path.
void DeleteAfterExtract();

}  // namespace INSTALLWORK
