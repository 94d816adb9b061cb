// The product's uninstall registration under HKEY_LOCAL_MACHINE, which the system's list
// of programs and the uninstaller read.
#pragma once

#include <cstdint>

#include "corvid/base/stringarray.h"

// Writes every value of the key UNINSTALLKEY + "IniKey"; nothing without "IniKey".
BOOL WriteUninstallRegistration(STRINGARRAY &cfg, const STRING &installpath, const STRING &files, uint64_t bytes);
// Adds the lists of the shortcuts made (either may be empty: it is then not written).
BOOL WriteShortcutLists(STRINGARRAY &cfg, const STRING &startfolder, const STRING &startfiles,
                        const STRING &desktopfiles);
