#include "setup/uninstall/uninstallremoval.h"

#include <shlobj.h>

#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/base/fields.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/os/registry.h"
#include "setup/registration/registration.h"
#include "setup/core/uninstallrules.h"
#include "setup/shared/hooks.h"

namespace UNINSTALLREMOVAL {

// The folder as Windows resolves it: full, long names (an 8.3 name must not slip past).
static STRING Resolved(const char *dir)
{
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(dir, sizeof(full), full, NULL);
    if (n == 0 || n >= sizeof(full))
        return STRING(dir);
    char longer[MAX_PATH * 2];
    n = GetLongPathNameA(full, longer, sizeof(longer));
    if (n == 0 || n >= sizeof(longer))
        return STRING(full);
    return STRING(longer);
}

static std::vector<STRING> GuardedFolders()
{
    static const int folders[] = {
        CSIDL_WINDOWS,          CSIDL_SYSTEM,          CSIDL_SYSTEMX86,          CSIDL_PROGRAM_FILES,
        CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_PROFILE,
        CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,   CSIDL_COMMON_DOCUMENTS,
        CSIDL_APPDATA,          CSIDL_LOCAL_APPDATA,   CSIDL_COMMON_APPDATA,     CSIDL_PROGRAMS,
        CSIDL_COMMON_PROGRAMS,  CSIDL_STARTMENU,       CSIDL_COMMON_STARTMENU,
    };
    std::vector<STRING> list;
    auto add = [&](const char *p) {
        if (p && *p) {
            list.push_back(STRING(p));
            list.push_back(Resolved(p));
        }
    };
    char path[MAX_PATH * 2];
    for (int f : folders) {
        if (SHGetFolderPathA(NULL, f, NULL, SHGFP_TYPE_CURRENT, path) == S_OK)
            add(path);
    }
    if (GetWindowsDirectoryA(path, MAX_PATH))
        add(path);
    if (GetSystemDirectoryA(path, MAX_PATH))
        add(path);
    if (GetTempPathA(MAX_PATH, path))
        add(path);
    static const char *const variables[] = {"TEMP", "TMP", "USERPROFILE", "SystemRoot", "ProgramFiles", "ALLUSERSPROFILE"};
    for (const char *v : variables) {
        DWORD n = GetEnvironmentVariableA(v, path, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
            add(path);
    }
    static const int ours[] = {0, 2, 5, 6, 8, 10, 11};
    for (int f : ours)
        add(GetWin32SystemPath(f).Buffer);
    return list;
}

void Remove(const JOB &job, RESULT &result, HWND frame, HWND bar)
{
    SETUPHOOKS::CallNewSetupHook(8, 0, frame, bar, nullptr, job.RemoveAll ? 1 : 0);
    RemoveProduct(job, result);
    RemoveRegistration(job.ProductKey.Buffer);
    SETUPHOOKS::CallSetupHook(3, nullptr);
    SETUPHOOKS::CallNewSetupHook(9, 0, frame, bar, nullptr, 0);
}

BOOL MayDeleteTree(const char *dir)
{
    if (!dir || !*dir)
        return FALSE;
    std::vector<STRING> guarded = GuardedFolders();
    STRING resolved = Resolved(dir);
    return UNINSTALLRULES::MayDeleteTree(dir, guarded.data(), (int)guarded.size()) &&
           UNINSTALLRULES::MayDeleteTree(resolved.Buffer, guarded.data(), (int)guarded.size());
}

static void RemoveListedFiles(const STRING &installdir, const STRING &files, const STRING &protect)
{
    for (const STRING &field : ListFields(files)) {
        if (UNINSTALLRULES::IsProtected(field.Buffer, protect.Buffer)) {
            LogPrintf("Uninstall: %s is protected\n", field.Buffer);
            continue;
        }
        if (!UNINSTALLRULES::StaysInside(field.Buffer)) {
            LogPrintf("Uninstall: %s lies outside the installation folder, kept\n", field.Buffer);
            continue;
        }
        STRING file = installdir || "\\" || field;
        BOOL ok = DeleteFileA(file.Buffer);
        LogPrintfLevel(2, "Uninstall: delete %s %d\n", file.Buffer, ok);
    }
}

// A shortcut name must stay a name: no folder part, no drive.
static BOOL IsPlainName(const STRING &name)
{
    return name.StrLen && UNINSTALLRULES::StaysInside(name.Buffer) &&
           UNINSTALLRULES::FileNamePart(name.Buffer).StrLen == name.StrLen;
}

static void RemoveLinks(const STRING &folder, const STRING &names, const char *const *extensions, int count)
{
    for (const STRING &name : ListFields(names)) {
        if (!IsPlainName(name))
            continue;
        for (int e = 0; e < count; e++) {
            STRING file = folder || "\\" || name || extensions[e];
            DeleteFileA(file.Buffer);
        }
    }
}

static void RemoveTree(const STRING &dir, BOOL &refused, STRING &refusedlist)
{
    if (!dir.StrLen || !FILEPATH(dir.Buffer).IsDirectory())
        return;
    if (!MayDeleteTree(dir.Buffer)) {
        LogPrintf("Uninstall: %s holds system or user folders, not deleted as a whole\n", dir.Buffer);
        refused = TRUE;
        refusedlist.Append(dir).Append("\n");
        return;
    }
    OSYS::DeleteTree(dir.Buffer, "*.*", TRUE);
}

void RemoveProduct(const JOB &job, RESULT &result)
{
    const char *key = job.ProductKey.Buffer;
    STRING files = REGISTRATION::Read(key, REGISTRATION::VALUE::FILES);
    STRING startmenu = REGISTRATION::Read(key, REGISTRATION::VALUE::STARTMENU);
    STRING startfiles = REGISTRATION::Read(key, REGISTRATION::VALUE::STARTMENUFILES);
    STRING desktopfiles = REGISTRATION::Read(key, REGISTRATION::VALUE::DESKTOPFILES);
    STRING protect = REGISTRATION::Read(key, REGISTRATION::VALUE::PROTECT);
    SETUPHOOKS::CallSetupHook(2, job.InstallDir.Buffer);

    result.InstallTreeRefused = FALSE;
    result.DataTreeRefused = FALSE;
    result.RefusedFolders = "";

    RemoveListedFiles(job.InstallDir, files, protect);

    static const char *const startext[] = {".LNK", ".URL"};
    if (startmenu.StrLen && FILEPATH(startmenu.Buffer).IsDirectory()) {
        RemoveLinks(startmenu, startfiles, startext, 2);
        RemoveDirectoryA(startmenu.Buffer);
    }
    static const char *const deskext[] = {".LNK"};
    STRING desktop = GetWin32SystemPath(8);
    if (desktop.StrLen)
        RemoveLinks(desktop, desktopfiles, deskext, 1);

    if (job.RemoveAll) {
        RemoveTree(job.InstallDir, result.InstallTreeRefused, result.RefusedFolders);
        STRING root = STRING("Software\\") || UNINSTALLRULES::SettingsRootWord(key);
        STRING settings = root || "\\" || key;
        STRING datadir = REGISTRATION::ReadValue(HKEY_CURRENT_USER, settings.Buffer, "ApplicationDataDir");
        RemoveTree(datadir, result.DataTreeRefused, result.RefusedFolders);
        REGISTRATION::DeleteKeyTree(HKEY_CURRENT_USER, settings.Buffer);
        // A per-user product keeps its hands off the machine's keys.
        if (!REGISTRATION::PerUser())
            REGISTRATION::DeleteKeyTree(HKEY_LOCAL_MACHINE, settings.Buffer);
    }
}

void RemoveRegistration(const char *productkey)
{
    REGISTRATION::Remove(productkey);
    SetAutostart(productkey, NULL);
}

}  // namespace UNINSTALLREMOVAL
