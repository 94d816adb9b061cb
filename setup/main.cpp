// setup's main routine: a safe library search, the language library, the hook library,
// then the one mode the command line asks for.
#include <windows.h>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/os/osysfile.h"
#include "setup/shared/hooks.h"
#include "setup/install/install.h"
#include "setup/order/order.h"
#include "setup/shared/setup.h"
#include "setup/unattended/unattended.h"
#include "setup/uninstall/uninstall.h"

#ifndef LOAD_LIBRARY_SEARCH_APPLICATION_DIR
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#endif
#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

// A library planted in the current directory (a download folder, say) must never be
// picked up in place of a system one.
void RestrictLibrarySearch()
{
    typedef BOOL(WINAPI * SETDEFAULTDLLDIRECTORIES)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    SETDEFAULTDLLDIRECTORIES setdefault =
        kernel ? (SETDEFAULTDLLDIRECTORIES)(void *)GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
    if (setdefault && setdefault(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR))
        return;
    SetDllDirectoryA("");
}

// The directory of the running program, from the module itself.
STRING ProgramDirectory()
{
    char path[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return OSYS::DirectoryOf(path);
}

}  // namespace

int ProgramMain(int argc, char **argv)
{
    RestrictLibrarySearch();
    bool unattended = UnattendedRequested();
    if (unattended) {
        SetQuietAssertions(1);
        int missing = UnattendedLanguageCheck(argv[0]);
        if (missing >= 0)
            return missing;
    }
    App.LoadLanguageLibrary(argv[0], "setup", "1.00");
    if (App.TestArg("AUTODIR"))
        APPFRAME::ChangeDirectory(OSYS::DirectoryOf(argv[0]).Buffer);

    HMODULE hooks = SETUPHOOKS::LoadHookLibrary(ProgramDirectory().Buffer);

    int rc = 0;
    if (unattended)
        rc = UnattendedMain(argv[0]);
    else if (App.TestArgValue("ORDER", 0))
        RunOrderForm();
    else if (App.TestArgValue("REMOVE", 0))
        UninstallMain(argv[0]);
    else
        InstallMain();

    SETUPHOOKS::FreeHookLibrary(hooks);
    return rc;
}
