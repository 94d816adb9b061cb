// The running single-file installer: when setup's own file carries a payload (see
// payload.h), it is checked in full before anything is written; then the small files
// and the plain setup program are placed in a fresh private folder below TEMP, and
// setup.fil and custom.fil are left where they are, read in place by the archive
// reader. From then on the program works on that folder as it would on a setup folder.
// The folder goes when the object goes.
#pragma once

#include <string>
#include <vector>

#include "corvid/base/strings.h"

class SINGLEFILE {
public:
    enum STATE {
        NONE,     // a plain setup program: nothing to do
        READY,    // placed: the program path and the folder below are valid
        DAMAGED,  // the payload does not match its checksum, or cannot be read: nothing placed
        FAILED,   // the private folder or a file in it could not be made: nothing kept
    };

    SINGLEFILE() = default;
    ~SINGLEFILE();
    SINGLEFILE(const SINGLEFILE &) = delete;
    SINGLEFILE &operator=(const SINGLEFILE &) = delete;

    // Looks at the running program's own file and acts as above.
    STATE Open();
    // Why Open did not give NONE or READY, in words (English, for the log).
    const std::string &Reason() const { return reason; }
    // The private folder and the plain setup program in it (ANSI code page).
    const STRING &Folder() const { return folder; }
    const STRING &ProgramPath() const { return program; }
    // The message box for a refusal, in the frame's language.
    void ShowRefusal(STATE state) const;
    // Unloads the language library, which lies in the folder, and removes the folder.
    void Finish();

private:
    struct SOURCE;
    STATE Fail(STATE state, const std::string &why);
    STATE Place(SOURCE &source);
    bool PlaceFile(const char *name, SOURCE &source, const std::string &data, unsigned long long offset,
                   unsigned long long size);
    void RemoveFolder();

    std::string reason;
    STRING folder, program;
    std::vector<STRING> placed;
    void *lock = nullptr;  // the own file, open for the whole run so that nobody writes it
};
