#include "setup/shared/hooks.h"

#include "corvid/base/arvex.h"
#include "corvid/base/paths.h"
#include "corvid/frame/app.h"
#include "corvid/os/osysfile.h"
#include "corvid/os/registry.h"
#include "setup/shared/setup.h"

namespace SETUP {

int WINAPI SetupHookDefault(int, const char *) { return 1; }

int WINAPI NewSetupHookDummy(int stage, int value, HWND, HWND, void *, intptr_t extra)
{
    LogPrintf("SETUP::NewSetupHookDummy %d %d %08x\n", stage, value, (unsigned)extra);
    return 1;
}

}  // namespace SETUP

namespace SETUPHOOKS {

HMODULE LoadHookLibrary(const char *programdir)
{
    // Only the copy beside the program: never one from the current directory or PATH.
    STRING path = PATHS::JoinPath(STRING(programdir), "SETUPHOOK.dll");
    HMODULE lib = LoadLibraryExA(path.Buffer, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib)
        return nullptr;
    LogPrintf("SETUPHOOK loaded from %s\n", path.Buffer);
    SETUPHOOKPROC fpSetupHook = (SETUPHOOKPROC)(void *)GetProcAddress(lib, "SetupHook");
    ARVEX_ASSERT(fpSetupHook, path.Buffer);
    SETUP::SetupHook = fpSetupHook;
    SETUP::NewSetupHook = (NEWSETUPHOOKPROC)(void *)GetProcAddress(lib, "NewSetupHook");
    return lib;
}

void FreeHookLibrary(HMODULE library)
{
    if (!library)
        return;
    FreeLibrary(library);
    SETUP::SetupHook = nullptr;
}

void ChooseProductHook()
{
    if (StrICmp(SETUP::ConfigValue("AppName").Buffer, "KIV", 1) == 0 &&
        SETUP::NewSetupHook == SETUP::NewSetupHookDummy)
        SETUP::NewSetupHook = SETUP::NewSetupHookKIV;
}

void CallSetupHook(int stage, const char *text)
{
    if (SETUP::SetupHook)
        SETUP::SetupHook(stage, text);
}

void CallNewSetupHook(int stage, int value, HWND window1, HWND window2, void *pointer, intptr_t extra)
{
    if (SETUP::NewSetupHook)
        SETUP::NewSetupHook(stage, value, window1, window2, pointer, extra);
}

}  // namespace SETUPHOOKS
