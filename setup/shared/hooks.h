// Calls of the two setup hooks at their stages, and the loading of the hook library.
#pragma once
#include "setup/shared/setup.h"

namespace SETUPHOOKS {
// Loads <programdir>\SETUPHOOK.dll by full path; both pointers come from it when it loads.
// Returns the library or null.
HMODULE LoadHookLibrary(const char *programdir);
// Frees the library and clears the old-style pointer.
void FreeHookLibrary(HMODULE library);
// After setup.cfg is loaded: AppName "KIV" with the logging hook still in place selects
// the product hook.
void ChooseProductHook();
// Each is called only when its pointer is set.
void CallSetupHook(int stage, const char *text);
void CallNewSetupHook(int stage, int value, HWND window1, HWND window2, void *pointer, intptr_t extra);
}  // namespace SETUPHOOKS
