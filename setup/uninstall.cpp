#include "setup/uninstall.h"

#include "corvid/ui/winmisc.h"
#include "setup/setup.h"

int UninstallMain(const char *programpath)
{
    ErrorBox(nullptr, "Setup", "The uninstaller is not available in this build of setup.");
    return 0;
}
