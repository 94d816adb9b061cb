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
// Safety: an entry whose name could write outside the destination (absolute, drive
// letter, UNC, "..", ":" streams, device names such as CON or LPT1.txt, characters
// Windows does not allow in names) is refused by Extract with a message naming it. A
// file is written to a temporary file beside its target and moved over the target only
// after its size and CRC-32 have been checked, so a failed extraction leaves the old
// copy (or nothing) in place. Memory is bounded whatever the sizes; sizes are 64-bit.
#pragma once

#include <cstdint>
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
    bool MakeFolders(const char *destination, const std::string &relative, std::string &error);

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
};

// The entry's path below the destination, or an empty string with reason set when the
// name is refused. "." and empty folder names are dropped; a trailing "/" is kept off.
std::string UnzipSafePath(const std::string &name, std::string &reason);

// done * 100 / total as a whole percentage, without overflow; 0 when total is 0.
int UnzipPercent(uint64_t done, uint64_t total);
