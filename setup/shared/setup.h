// Process-wide state of setup, shared by the installer's pages, the uninstaller and the
// order form. Everything here is created empty before the frame starts.
#pragma once
#include <windows.h>
#include <cstdint>

#include "corvid/base/stringarray.h"
#include "corvid/base/strings.h"

// Old-style hook: (stage, path or null).
typedef int(WINAPI *SETUPHOOKPROC)(int stage, const char *text);
// New-style hook: (stage, value, window 1, window 2, page routine or null, extra).
typedef int(WINAPI *NEWSETUPHOOKPROC)(int stage, int value, HWND window1, HWND window2, void *pointer,
                                       intptr_t extra);

namespace SETUP {
extern STRING ProductTitle;   // "AppName AppVersion"
extern STRING InstallPath;    // destination directory
extern STRING FinalFile;      // opened with "open" after a successful installation
extern STRINGARRAY Config;    // setup.cfg
extern STRING InstallChoice;  // "0" new, "1" repair (same version), "2" update
extern SETUPHOOKPROC SetupHook;
extern NEWSETUPHOOKPROC NewSetupHook;

// Built-in hooks.
int WINAPI SetupHookDefault(int stage, const char *text);
int WINAPI NewSetupHookDummy(int stage, int value, HWND window1, HWND window2, void *pointer, intptr_t extra);
int WINAPI NewSetupHookKIV(int stage, int value, HWND window1, HWND window2, void *pointer, intptr_t extra);

// The answer the product hook takes instead of asking whether to carry the settings
// over: -1 asks (the wizard), 0 no, 1 yes (the unattended mode).
extern int CarryOverAnswer;
// The product hook's choice of the new home directory, as after the destination page.
void KivDestinationChosen(HWND owner, const char *destination);
// Whether that choice carries the settings over.
BOOL KivCarriesOver();

// Text number of the language library, placeholders left as they are.
STRING Text(int number);
// The installer's caption (text 2900 with "Arvex" replaced by "AppName"): the frame's and
// that of every box the installer shows.
STRING InstallCaption();
// A key of the setup configuration; a missing key is created with the default first, so
// later reads see the same value. A null default reads a missing key as empty.
STRING ConfigValue(const char *key, const char *def = nullptr);
// The same read as a decimal number (empty counts as 0).
int ConfigNumber(const char *key, const char *def = nullptr);
}  // namespace SETUP
