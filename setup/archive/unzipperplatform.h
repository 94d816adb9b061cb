// The seam between the archive reader's rules (unzipper.cpp) and the file system
// (unzipper_win.cpp with the wide-character API, unzipper_posix.cpp for native tests).
// destination is in the platform's narrow form, relative is UTF-8 with "/" separators
// and has passed UnzipSafePath.
#pragma once

#include <cstddef>
#include <string>

#include "corvid/base/types.h"
#include "setup/archive/unzip.h"

std::string UnzipNativeToUtf8(const char *text);
// Names compared as the file system would, without regard to case.
bool UnzipSameName(const std::string &a, const std::string &b);
// A name folded so that names UnzipSameName takes for one are equal.
std::string UnzipFoldName(const std::string &name);
bool UnzipExists(const char *destination, const std::string &relative);
// Creates every missing folder of destination/relative (relative may be empty).
// Creates every missing folder of destination/relative (relative may be empty); created
// (when given) tells whether destination/relative itself was made now.
bool UnzipMakeFolders(const char *destination, const std::string &relative, std::string &error,
                      bool *created = nullptr);
// Undoing what a parallel run wrote past an entry that failed: a file it made, an empty
// folder it made. Failures are ignored.
void UnzipRemoveFile(const char *destination, const std::string &relative);
void UnzipRemoveFolder(const char *destination, const std::string &relative);
// Deletes the extractor's own temporary files (TEMPNAMES) that an interrupted run left
// in destination/relative; links and anything else stay. Returns how many went.
int UnzipClearLeftovers(const char *destination, const std::string &relative);

// One file being extracted (on any thread: nothing in it is shared between files). A
// target that does not exist yet is created in place (inplace: created only if it still
// does not exist) and deleted when dropped without Commit; otherwise a temporary file
// beside the target until Commit moves it over the target, deleted when dropped without
// Commit.
class UNZIPOUTFILE : public ZIPSINK {
public:
    UNZIPOUTFILE();
    ~UNZIPOUTFILE() override;
    UNZIPOUTFILE(const UNZIPOUTFILE &) = delete;
    UNZIPOUTFILE &operator=(const UNZIPOUTFILE &) = delete;

    bool Create(const char *destination, const std::string &relative, bool inplace, std::string &error);
    bool Write(const void *data, size_t size, std::string &error) override;
    // Gives the file the entry's modification time and, unless it was made in place,
    // moves it over the target; with aside (a full path in the platform's narrow form)
    // the old target is moved there first, and back when the new file cannot follow.
    bool Commit(const ZIPENTRY &entry, std::string &error, const char *aside = nullptr);
    // The time set and the file closed, on the thread that wrote it; Commit then only
    // moves it (a file made in place needs nothing more).
    bool Finish(const ZIPENTRY &entry, std::string &error);

private:
    struct IMPL;
    IMPL *impl;
};
