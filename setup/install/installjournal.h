// The rollback journal of one installation run. Before the run changes the destination
// it records what it does in a journal in a private folder (the store) inside the
// destination, on the same volume: each folder and file it creates, and each file it
// replaces, which is moved (renamed) into the store rather than overwritten. A failed or
// cancelled run rolls back: replaced files return, created ones go. A successful one
// commits: what was moved aside is deleted. A run that was killed leaves its journal,
// named by a pointer file in the temporary folder; the next run of the same product
// completes its rollback first (Recover).
#pragma once

#include <windows.h>

#include <string>

#include "corvid/base/strings.h"
#include "setup/archive/unzipper.h"

class INSTALLJOURNAL : public UNZIPJOURNAL {
public:
    INSTALLJOURNAL() = default;
    ~INSTALLJOURNAL() override;
    INSTALLJOURNAL(const INSTALLJOURNAL &) = delete;
    INSTALLJOURNAL &operator=(const INSTALLJOURNAL &) = delete;

    // Starts the journal of a run into destination (ANSI) for productkey (may be empty),
    // creating the destination when missing. FALSE with error in words when the store
    // cannot be made.
    bool Begin(const STRING &destination, const STRING &productkey, std::string &error);

    bool Creating(const std::string &relative, bool folder, std::string &error) override;
    bool Replacing(const std::string &relative, std::string &aside, std::string &error) override;
    // Moves the file relative (UTF-8) of the destination into the store: gone after
    // Commit, back after a rollback. FALSE when it cannot be moved.
    bool Drop(const std::string &relative);

    // The run succeeded: deletes what was moved aside, the journal and the store.
    void Commit();
    // The run failed or was cancelled: puts the destination back as it was.
    void Rollback();

    // Completes the rollback that a killed run of productkey left. TRUE when there was
    // one; where then names its destination.
    static bool Recover(const STRING &productkey, std::string &where);

private:
    bool Record(const std::string &line, std::string &error);
    void End();

    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring destination, store, pointer;
    unsigned counter = 0;
};
