// The installer's archive reader: lists one ZIP archive, hands its entries out one by
// one and extracts single entries into a destination folder under the rules for
// protected files and for files whose overwriting the user must confirm.
//
// Use (the copy page, on its worker thread):
//
//     UNZIPPER zip;
//     if (zip.Open("setup.fil", protectedfiles, askoverwrite)) {   // lists; total > 0
//         STRING name;
//         uint64_t done = 0;
//         for (uint64_t size = zip.First(name); !name.IsNull() && name.StrLen > 0; size = zip.Next(name)) {
//             while (!zip.Extract(name.Buffer, installpath))
//                 ... ask "retry?" naming the entry; zip.LastError() says why ...
//             done += size;
//             progress = UnzipPercent(done, zip.Total());
//         }
//         zip.Close();
//     }
//
// Names: entry names are UTF-8 with "/" between folders ("\" in the archive becomes
// "/"); code-page-437 names are converted. Hand a name back to Extract as it came. The
// lists, the destination and the archive's path are in the platform's narrow form (the
// ANSI code page on Windows), as setup.cfg and the file system give them.
//
// Or, with the entries on several threads (the list and the progress as above):
//
//     UNZIPRUN run;
//     run.Done = [&](size_t i, int flag) { done += zip.Size(i); progress = ...; return !cancelled; };
//     run.Retry = [&](size_t i) { return ... ask "retry?" naming zip.Name(i), zip.LastError() ...; };
//     zip.ExtractAll(installpath, run);
//
// Safety: an entry whose name could write outside the destination (absolute, drive
// letter, UNC, "..", ":" streams, device names such as CON or LPT1.txt, characters
// Windows does not allow in names) is refused by Extract with a message naming it. A
// file is written to a temporary file beside its target and moved over the target only
// after its size and CRC-32 have been checked, so a failed extraction leaves the old
// copy (or nothing) in place. Memory is bounded whatever the sizes; sizes are 64-bit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "corvid/base/strings.h"
#include "setup/archive/unzip.h"

// Told before the reader changes anything below the destination, so that a run can be
// undone: each call is made before the change, and a false answer (with error set)
// stops the extraction of that entry.
class UNZIPJOURNAL {
public:
    virtual ~UNZIPJOURNAL() = default;
    // relative (UTF-8, "/") does not exist and is about to be made, a folder or a file.
    virtual bool Creating(const std::string &relative, bool folder, std::string &error) = 0;
    // The existing file relative is about to be replaced: aside receives the full path
    // (platform's narrow form, on the destination's volume) it is moved to.
    virtual bool Replacing(const std::string &relative, std::string &aside, std::string &error) = 0;
};

// The overwrite question. subject is the ask-list field's description when it has one,
// else the entry's name (UTF-8). TRUE overwrites, FALSE keeps the existing file.
typedef BOOL (*UNZIPASK)(void *context, const char *subject);

// What ExtractAll asks of its caller; both are called on the calling thread, in the
// order of the entries.
struct UNZIPRUN {
    // Entry index is done: extracted (flag 1) or skipped by the rules (flag 0). FALSE
    // stops the run (a cancel).
    std::function<bool(size_t index, int flag)> Done;
    // Entry index failed, LastError says why: TRUE tries it again, FALSE gives up.
    std::function<bool(size_t index)> Retry;
};

class UNZIPPER {
public:
    UNZIPPER();
    ~UNZIPPER();
    UNZIPPER(const UNZIPPER &) = delete;
    UNZIPPER &operator=(const UNZIPPER &) = delete;

    // Stores the two "|" lists ("ProtectedFiles", "AskOverwrite"; null counts as empty;
    // each field a name, optionally ";" and a description) and lists the archive. A
    // failure fails the condition "error==FALSE" (with the reason; "adr" when memory
    // ran out) and lists nothing.
    BOOL Open(const char *archive, const char *protectedlist, const char *asklist);
    // The first entry's name into name, its uncompressed size as the result; position 1.
    uint64_t First(STRING &name);
    // The entry at the position, then one on; past the last the name is empty, size 0.
    uint64_t Next(STRING &name);
    // Extracts entry into destination (created when missing), keeping the entry's
    // folders. 1 when extracted or skipped by the rules, 0 when it failed (LastError
    // says why). flag (when given) receives 1 when the entry was to be extracted, 0 when
    // a protected file existed or the question was answered No.
    int Extract(const char *entry, const char *destination, int *flag = nullptr);
    // Extracts every entry, in the archive's order as Extract would, on threads workers
    // (0: UnzipThreadCount(); 1 runs them one after the other on this thread). This
    // thread applies the rules, asks the questions, makes the folders and calls run's
    // Done and Retry in order; the workers read, decompress, check and write the files,
    // at most two entries per worker ahead of the oldest one not yet done. Entries that
    // write the same file or lie in each other's way are never in the air together, so
    // the files, their times and the calls are those of the run on one thread. When
    // Retry gives up or Done stops, entries already in the air are finished, nothing
    // further is begun, and the result is 0; else 1.
    int ExtractAll(const char *destination, const UNZIPRUN &run, unsigned threads = 0);
    // Releases the lists and the archive.
    void Close();

    size_t Count() const { return names.size(); }
    const char *Name(size_t i) const { return i < names.size() ? names[i].c_str() : ""; }
    uint64_t Size(size_t i) const { return i < names.size() ? archive.Entries()[i].Size : 0; }
    // Sum of all entries' uncompressed sizes.
    uint64_t Total() const { return total; }
    // The reason of the last failure (UTF-8), empty after a success.
    const char *LastError() const { return lasterror.c_str(); }

    // The overwrite question, asked by the caller (the installer's Yes/No box, the quiet
    // mode's option); without one (the default, or a null routine) the file is kept.
    void SetAsk(UNZIPASK ask, void *context);
    // With a journal, folders and files are announced to it before they are made, and an
    // existing file is moved aside instead of being overwritten. Not owned.
    void SetJournal(UNZIPJOURNAL *journal) { this->journal = journal; }

private:
    struct FIELD {
        std::string path, description;  // path as UnzipSafePath gives it
    };
    static std::vector<FIELD> SplitList(const char *list);
    int Fail(const std::string &message);
    int ExtractEntry(const char *entry, const char *destination, int *flag);
    int ExtractIndex(size_t index, const char *destination, int *flag);
    int ExtractAt(size_t index, const char *destination, int *flag);
    // made (when given) receives the folders that were created, top first; each is told
    // to the journal before it is made.
    bool MakeFolders(const char *destination, const std::string &relative, std::string &error,
                     std::vector<std::string> *made = nullptr);

    // One entry in two steps. Prepare, on the calling thread, applies the name checks
    // and the rules and makes the folders: STEP_FAILED (lasterror says why), STEP_DONE
    // (skipped, or a folder: flag says which) or STEP_WRITE with relative the file to
    // write. WriteFile then writes that file; it is the one place where an entry's
    // file reaches the disk, and in ExtractAll it runs on a worker thread: it may use
    // only its arguments and the archive (read-only), never this object's other
    // members. A file that did not exist is written in place; one that exists is
    // written beside it and, in ExtractAll, moved over it by the calling thread in the
    // entries' order. What must happen in that order (the journal's records of what is
    // created or replaced) belongs in Prepare.
    enum STEP { STEP_FAILED, STEP_DONE, STEP_WRITE };
    struct PLAN {
        std::string relative;
        bool exists = false;            // written beside the target, then moved over it
        std::string aside;              // where the journal has the old file go
        std::vector<std::string> made;  // the folders made for it, top first
    };
    STEP Prepare(size_t index, const char *destination, PLAN &plan, int &flag);
    struct WRITE;
    // defer: a file that exists is only written and closed; the move over the old one
    // is left to the calling thread (WRITE::held).
    static void WriteFile(const ZIPARCHIVE &archive, size_t index, const char *destination, const PLAN &plan,
                          ZIPDECODER &decoder, bool defer, WRITE &result);
    int ExtractParallel(const char *destination, const UNZIPRUN &run, unsigned threads);

    ZIPARCHIVE archive;
    std::vector<std::string> names;
    std::unordered_map<std::string, size_t> index;
    std::unordered_set<std::string> madefolders;
    std::vector<FIELD> protectedfiles, askfiles;
    uint64_t total = 0;
    size_t position = 0;
    std::string lasterror;
    UNZIPASK ask;
    void *askcontext = nullptr;
    UNZIPJOURNAL *journal = nullptr;
    ZIPDECODER decoder;  // for the entries extracted on this thread
};

// The entry's path below the destination, or an empty string with reason set when the
// name is refused. "." and empty folder names are dropped; a trailing "/" is kept off.
std::string UnzipSafePath(const std::string &name, std::string &reason);

// done * 100 / total as a whole percentage, without overflow; 0 when total is 0.
int UnzipPercent(uint64_t done, uint64_t total);
