// The uninstaller's work on files and the registry: the folders that are never deleted
// as a tree, and the removal itself (the registration is read and removed through
// setup/registration).
#pragma once
#include <windows.h>

#include "corvid/base/strings.h"

namespace UNINSTALLREMOVAL {

// What a removal run works on.
struct JOB {
    STRING ProductKey;
    STRING InstallDir;
    BOOL RemoveAll;
};

// What a run did about the two trees remove-all asks for.
struct RESULT {
    BOOL InstallTreeRefused;
    BOOL DataTreeRefused;
    STRING RefusedFolders;  // the refused folders, one per line
};

// The registered files (except protected ones and those that would leave the
// installation directory), the Start-menu links and folder, the desktop links, and with
// remove-all the two trees and the settings keys. Calls the old-style hook at stage 2
// once the registration is read.
void RemoveProduct(const JOB &job, RESULT &result);
// The registration and the autostart value.
void RemoveRegistration(const char *productkey);

// The whole removal as the removal page runs it: the hook's stage 8, the product, the
// registration, the old-style hook's stage 3 and the hook's stage 9. frame and bar are
// handed to the hook (null without windows).
void Remove(const JOB &job, RESULT &result, HWND frame, HWND bar);

// TRUE when dir may be deleted as a whole tree on this system (see UNINSTALLRULES).
BOOL MayDeleteTree(const char *dir);

}  // namespace UNINSTALLREMOVAL
