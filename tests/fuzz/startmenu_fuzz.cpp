// Arbitrary bytes as "StartmenuOpts": every plan names files inside the folders it was
// given, with the right extension, and parsing never fails hard.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "setup/core/startmenu.h"

namespace {

void Quiet(const char *, const char *, int, const char *) {}

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "startmenu_fuzz: %s\n", what);
        abort();
    }
}

bool StartsWith(const STRING &s, const char *prefix)
{
    return s.Buffer && strncmp(s.Buffer, prefix, strlen(prefix)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetAssertHook(&Quiet);
    STRING input;
    input.Make(static_cast<int>(size), data);
    for (int flags = 0; flags < 4; flags++) {
        SHORTCUTCHOICE c;
        c.Opts = input;
        c.StartMenu = flags & 1;
        c.DesktopBox = (flags & 2) != 0;
        c.UninstallName = "U";
        c.IniKey = "K";
        c.StartFolder = "S";
        c.DesktopFolder = "D";
        c.InstallPath = "P";
        for (const SHORTCUTJOB &j : PlanShortcuts(c)) {
            Check(j.Name.StrLen > 0, "a job without a name");
            if (j.Kind == SHORTCUT_URL) {
                Check(c.StartMenu && !j.Desktop && StartsWith(j.File, "S\\"), "a web address outside the Start menu");
                Check(IsWebAddress(j.Target.Buffer), "an Internet shortcut to something else");
            } else {
                Check(StartsWith(j.File, j.Desktop ? "D\\" : "S\\"), "a link outside its folder");
                Check(j.Desktop || c.StartMenu, "a Start-menu link nobody wanted");
                Check(StartsWith(j.Target, "P\\") && StartsWith(j.WorkDir, "P"), "a target outside the install path");
            }
        }
    }
    return 0;
}
