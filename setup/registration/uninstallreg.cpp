#include "setup/registration/uninstallreg.h"

#include <windows.h>

#include "corvid/base/arvex.h"
#include "corvid/os/registry.h"
#include "setup/core/installinfo.h"

BOOL WriteUninstallRegistration(STRINGARRAY &cfg, const STRING &installpath, const STRING &files, uint64_t bytes)
{
    STRING key = ConfigValue(cfg, "IniKey");
    if (key.StrLen == 0)
        return TRUE;
    REGISTRY reg(key.Buffer, UNINSTALLKEY, 0);
    if (!reg.hkApp)
        return FALSE;
    BOOL ok = TRUE;
    for (const REGVALUE &v : UninstallValues(cfg, installpath, files, bytes)) {
        if (v.IsNumber) {
            DWORD n = v.Number;
            ok = RegSetValueExA(reg.hkApp, v.Name, 0, REG_DWORD, (const BYTE *)&n, sizeof(n)) == ERROR_SUCCESS && ok;
        } else {
            ok = reg.Write(v.Name, v.Text.Buffer) && ok;
        }
    }
    reg.Close();
    return ok;
}

BOOL WriteShortcutLists(STRINGARRAY &cfg, const STRING &startfolder, const STRING &startfiles,
                        const STRING &desktopfiles)
{
    STRING key = ConfigValue(cfg, "IniKey");
    if (key.StrLen == 0)
        return TRUE;
    STRING start(startfiles), desktop(desktopfiles);
    start.NotNull();
    desktop.NotNull();
    start.Strip('B', "|");
    desktop.Strip('B', "|");
    REGISTRY reg(key.Buffer, UNINSTALLKEY, 0);
    if (!reg.hkApp)
        return FALSE;
    BOOL ok = TRUE;
    if (start.StrLen > 0) {
        ok = reg.Write("UninstallStartmenu", startfolder.Buffer) && ok;
        ok = reg.Write("UninstallStartmenuFiles", start.Buffer) && ok;
    }
    if (desktop.StrLen > 0)
        ok = reg.Write("UninstallDesktopFiles", desktop.Buffer) && ok;
    return ok;
}
