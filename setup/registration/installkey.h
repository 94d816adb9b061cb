// The product's key under the uninstall key, opened for reading while the installer runs.
#pragma once
#include "corvid/base/strings.h"

namespace UNINSTALLKEY {
// "Software\Microsoft\Windows\CurrentVersion\Uninstall\<inikey>" under the local machine;
// an empty inikey opens nothing. The key is only opened, never created.
void Open(const char *inikey);
void Close();
// A text value of at most 512 bytes; NULL when it is missing, too long or the key is closed.
STRING Read(const char *name);
}  // namespace UNINSTALLKEY
