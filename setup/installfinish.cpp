// Placeholders of the shortcuts and advertising pages (skipped) and of the finish page
// (shown as it stands), until those pages land.
#include "setup/install.h"

int ShortcutsPage(SETUPDIALOG *, WIZARDPAGE *) { return WIZARD_SKIP; }
int AdvertisingPage(SETUPDIALOG *, WIZARDPAGE *) { return WIZARD_SKIP; }
int FinishPage(SETUPDIALOG *frame, WIZARDPAGE *page) { return frame->RunPage(page); }
