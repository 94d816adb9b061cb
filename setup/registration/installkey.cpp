#include "setup/registration/installkey.h"

#include <windows.h>

#include "corvid/base/arvex.h"

namespace {
HKEY Key;
}

namespace UNINSTALLKEY {

void Open(const char *inikey)
{
    Close();
    if (!inikey || !*inikey)
        return;
    STRING path("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
    path.Append(inikey);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.Buffer, 0, KEY_READ, &Key) != ERROR_SUCCESS)
        Key = nullptr;
    LogPrintf("UNINSTALLKEY::Open %s %s\n", path.Buffer, Key ? "found" : "missing");
}

void Close()
{
    if (Key)
        RegCloseKey(Key);
    Key = nullptr;
}

STRING Read(const char *name)
{
    STRING value;
    if (!Key)
        return value;
    char buf[512 + 1];
    DWORD size = 512;
    DWORD type = 0;
    if (RegQueryValueExA(Key, name, nullptr, &type, (BYTE *)buf, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return value;
    buf[size] = 0;
    value = buf;
    return value;
}

}  // namespace UNINSTALLKEY
