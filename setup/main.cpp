// setup's main routine: a safe library search, the language library, the hook library,
// then the one mode the command line asks for.
#include <windows.h>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/os/osysfile.h"
#include "setup/archive/singlefile.h"
#include "setup/core/unattended.h"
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

}  // namespace

int ProgramMain(int argc, char **argv)
{
    RestrictLibrarySearch();
    bool unattended = UnattendedRequested();
    if (unattended)
        SetQuietAssertions(1);

    // A single-file installer works on the folder it places its files in, as setup.exe
    // works on its setup folder; the program path is then the plain setup.exe there.
    SINGLEFILE single;
    SINGLEFILE::STATE state = single.Open();
    if (state == SINGLEFILE::DAMAGED || state == SINGLEFILE::FAILED) {
        int code = state == SINGLEFILE::DAMAGED ? UNATTENDED::EXIT_DAMAGED : UNATTENDED::EXIT_UNPACKFAILED;
        if (unattended)
            return UnattendedRefusal(single.Reason().c_str(), code);
        single.ShowRefusal(state);
        return code;
    }
    STRING program = state == SINGLEFILE::READY ? single.ProgramPath() : STRING(argv[0]);
    if (state == SINGLEFILE::READY)
        APPFRAME::ChangeDirectory(single.Folder().Buffer);

    if (unattended) {
        int missing = UnattendedLanguageCheck(program.Buffer);
        if (missing >= 0)
            return missing;
    }
    App.LoadLanguageLibrary(program.Buffer, "setup", "1.00");
    if (App.TestArg("AUTODIR"))
        APPFRAME::ChangeDirectory(OSYS::DirectoryOf(program.Buffer).Buffer);

    HMODULE hooks = SETUPHOOKS::LoadHookLibrary(OSYS::DirectoryOf(program.Buffer).Buffer);

    int rc = 0;
    if (unattended)
        rc = UnattendedMain(program.Buffer);
    else if (App.TestArgValue("ORDER", 0))
        RunOrderForm();
    else if (App.TestArgValue("REMOVE", 0))
        UninstallMain(program.Buffer);
    else
        InstallMain();

    SETUPHOOKS::FreeHookLibrary(hooks);
    single.Finish();
    return rc;
}
