// The installer: its driver and the routines of its seven pages.
#pragma once
#include "setup/core/setupcfg.h"
#include "setup/shared/setupdialog.h"

// The installer mode; returns 0.
int InstallMain();

// Pages of the installer, one per step.
int WelcomePage(SETUPDIALOG *frame, WIZARDPAGE *page);
int LicensePage(SETUPDIALOG *frame, WIZARDPAGE *page);
int DestinationPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int CopyPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int ShortcutsPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int AdvertisingPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int FinishPage(SETUPDIALOG *frame, WIZARDPAGE *page);

namespace INSTALL {
// A value of the earlier installation's registration (the key of "IniKey"); empty when
// there is none.
STRING EarlierValue(const char *name);
// The initial install path: an earlier installation's existing directory, else
// "InstallPath" ("*" prefix: the full path; otherwise inside the program files folder).
STRING InitialInstallPath();
// Loads setup.cfg (FALSE when it cannot be read), chooses the product hook, calls both
// hooks' stage 0, applies the language variants, sets the product title, chooses the
// scope (requested: /SCOPE, -1 none, 0 machine, 1 user) and the initial install path.
// problem (when given) receives why a setup.cfg that was read cannot be used.
BOOL LoadSetup(int requested = -1, SETUPCFG::CFGPROBLEM *problem = nullptr);
// TRUE when the earlier installation's version is newer than this setup's.
BOOL IsDowngrade();

// How the scope and architecture of setup.cfg came out for this run.
enum SCOPESTATE {
    SCOPE_OK,
    SCOPE_BADVALUE,  // "InstallScope" or "Architecture" holds a value setup does not know
    SCOPE_REFUSED,   // the product does not install the way /SCOPE asks
    SCOPE_NOTX64,    // a 64-bit product and 32-bit Windows
};
extern SCOPESTATE ScopeState;
extern STRING ScopeWhy;  // in words, for the box and the log
// TRUE when setup.cfg lets the user choose ("InstallScope=choose").
BOOL ScopeChoosable();
// Installs for the current user only (peruser) or for all users from now on: the
// registration's place and, for a new installation, the initial install path follow.
void UseScope(bool peruser);
// TRUE once a second start with administrator rights has done the installation, so
// that this one ends without a word.
extern BOOL HandedOver;
// The text number of a refusal (3700 not 64-bit Windows, 3701 not this scope, 3702 bad value).
int ScopeText();
}  // namespace INSTALL
