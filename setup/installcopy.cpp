// Placeholder of the copy page until the file installation engine lands: skipped.
#include "setup/install.h"

int CopyPage(SETUPDIALOG *, WIZARDPAGE *) { return WIZARD_SKIP; }
