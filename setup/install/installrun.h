// One installation run, the same for the wizard and the quiet mode: every step from the
// chosen destination to the end, in one order, with one result. The front ends only
// answer its questions, show its progress and report what it returns.
//
//     INSTALLRUN::SetDestination(path);            // the folder, one trailing "\" removed
//     const RESULT &r = INSTALLRUN::CopyFiles(a);  // hook stage 6, archives, "CopyToDest",
//                                                  // registration, hook stage 7
//     if (r.Outcome == INSTALLRUN::DONE)
//         INSTALLRUN::MakeShortcuts(choice);      // the links and their lists
//     INSTALLRUN::Finish(result);                 // hook stage 1, "DeleteAfterExtract"
#pragma once
#include <windows.h>

#include <cstdint>

#include "corvid/base/strings.h"
#include "setup/core/startmenu.h"
#include "setup/archive/unzipper.h"

namespace INSTALLRUN {

// How the run asks and reports. Retry gets an archive or entry that failed (ANSI) and
// the reason in words, and answers TRUE to try again; Progress gets the first archive's
// percentage; Ask answers the overwrite question of the "AskOverwrite" list (TRUE
// replaces the file; without it the file is kept). Frame and Bar
// are handed to the hook (null without windows); Cancelled TRUE stops the run.
struct ANSWERS {
    BOOL (*Retry)(void *context, const STRING &failed, const STRING &reason);
    void (*Progress)(void *context, int percent);
    UNZIPASK Ask;
    void *Context;
    HWND Frame;
    HWND Bar;
    BOOL (*Cancelled)(void *context);  // asked before each file; null: never
};

enum OUTCOME {
    DONE,             // every file installed and registered
    EXTRACTFAILED,    // an archive or a file of it could not be extracted
    REGISTRYFAILED,   // the uninstall registration could not be written
    CANCELLED,        // the user stopped the run
};

struct RESULT {
    OUTCOME Outcome = DONE;
    STRING Files;      // the installed-files list
    int Count = 0;     // the files in it
    uint64_t Bytes = 0;
    STRING Reason;     // why it failed, in words; empty when it did not
};

// The install path of the run: path with one trailing "\" removed.
void SetDestination(const STRING &path);
// The length of the longest path the installation into the install path and its
// removal would need, when that is past Windows' limit; 0 when it fits.
int PathTooLong();
// Completes the rollback of a run of this product that was killed; TRUE when there was
// one, where then names its folder.
BOOL RecoverKilledRun(STRING &where);

// The wizard's overwrite question of the "AskOverwrite" list: the Yes/No box naming
// subject (UTF-8); TRUE replaces the file.
BOOL AskOverwrite(void *context, const char *subject);

// The new hook's stage 6, setup.fil, then custom.fil when present, extracted into the
// install path, the "CopyToDest" files, and when all is there the uninstall registration
// (EstimatedSize: the installed files' bytes) and both hooks' stage 7. Every change
// goes through a rollback journal (INSTALLJOURNAL): a failed or cancelled run puts the
// folder back as it was and leaves the earlier registration alone; a successful update
// removes the files of the earlier registration that it did not install (never a
// protected one).
const RESULT &CopyFiles(const ANSWERS &answers);
// What a failure's reason is about, so that a question can fit it: a file in use or
// not writable, a full disk, or the archive or entry itself (damaged, refused name,
// unsupported method, unreadable archive).
enum CAUSE { CAUSE_INUSE, CAUSE_DISKFULL, CAUSE_ARCHIVE };
CAUSE Cause(const STRING &reason);

// The result of the last CopyFiles.
const RESULT &Result();

// The programs folder of all users (10) or of the current user (0), no trailing "\".
STRING ProgramsFolder(int folder);
// An existing folder we may write into.
BOOL FolderUsable(const STRING &folder);
// The choice made into the shortcuts to create: Start-menu entries or none, in the
// all-users folder or the user's, and the desktop entry.
SHORTCUTCHOICE ShortcutChoice(BOOL startmenu, BOOL allusers, BOOL desktop);
// Creates the Start-menu folder (the final file), the shortcuts and their registry
// lists. Returns the number of shortcuts written.
int MakeShortcuts(const SHORTCUTCHOICE &c);

// Ends the run: the old-style hook's stage 1 when result is not 0, the new hook's stage
// 1 with result, and the "DeleteAfterExtract" files deleted from the install path.
void Finish(int result);

}  // namespace INSTALLRUN
