// The installer: its driver and the routines of its seven pages.
#pragma once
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
// hooks' stage 0, applies the language variants, sets the product title and chooses the
// initial install path.
BOOL LoadSetup();
}  // namespace INSTALL
