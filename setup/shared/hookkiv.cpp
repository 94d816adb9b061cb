// The built-in hook of the product Kiv: carries its user settings from an earlier home
// directory into a new destination, and switches off the REXX interpreter's global SCBs.
#include "corvid/base/arvex.h"
#include "corvid/os/osysfile.h"
#include "corvid/os/registry.h"
#include "corvid/ui/winmisc.h"
#include "setup/core/setupcfg.h"
#include "setup/shared/setup.h"

namespace {
int KivLanguage;
STRINGARRAY *KivConfig;
STRING OldHome;
STRING NewHome;
BOOL CarryOver;

BOOL DirectoryExists(const char *dir)
{
    DWORD a = GetFileAttributesA(dir);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void DecideCarryOver(HWND frame)
{
    CarryOver = FALSE;
    if (FILEPATH(NewHome.Buffer, "kiv.exe").Exists() || FILEPATH(NewHome.Buffer, "phonebk").Exists())
        return;
    if (OldHome.StrLen == 0 || !DirectoryExists(OldHome.Buffer) ||
        StrICmp(SETUPCFG::StripTrailingBackslash(OldHome).Buffer, NewHome.Buffer, 1) == 0)
        return;
    STRING question = SETUP::Text(2950);
    question.Replace("%s", OldHome.Buffer, 1);
    if (SETUP::CarryOverAnswer >= 0) {
        CarryOver = SETUP::CarryOverAnswer != 0;
        LogPrintf("SETUP::NewSetupHookKIV: settings of %s %s\n", OldHome.Buffer, CarryOver ? "carried over" : "left");
        return;
    }
    CarryOver = AskYesNo(frame, SETUP::InstallCaption().Buffer, question.Buffer);
}

void CopySettings()
{
    // Failed copies are left alone: the new installation works with its own defaults.
    const char *folders[] = {"OPTIONS", "SCRIPT"};
    for (const char *f : folders)
        OSYS::CopyTree(FILEPATH(OldHome.Buffer, f).Path.Buffer, FILEPATH(NewHome.Buffer, f).Path.Buffer, "*.*",
                       FALSE, FALSE);
    CopyFileA(FILEPATH(OldHome.Buffer, "PHONEBK").Path.Buffer, FILEPATH(NewHome.Buffer, "PHONEBK").Path.Buffer,
              FALSE);
}

void ResetRexxOptions()
{
    REGISTRY rexx("ExecOptions", "Software\\Enterprise Alternatives\\REXX", 1);
    DWORD zero = 0;
    if (rexx.hkApp)
        RegSetValueExA(rexx.hkApp, "GlobalSCBs", 0, REG_DWORD, (const BYTE *)&zero, sizeof(zero));
}
}  // namespace

namespace SETUP {

int CarryOverAnswer = -1;

BOOL KivCarriesOver() { return CarryOver; }

void KivDestinationChosen(HWND owner, const char *destination)
{
    if (!destination || !destination[0])
        return;
    // As the destination page takes it: "D:\Kiv\" is the folder D:\Kiv.
    NewHome = SETUPCFG::StripTrailingBackslash(STRING(destination));
    DecideCarryOver(owner);
}

int WINAPI NewSetupHookKIV(int stage, int value, HWND window1, HWND window2, void *, intptr_t extra)
{
    LogPrintf("SETUP::NewSetupHookKIV %d %d %08x\n", stage, value, (unsigned)extra);
    switch (stage) {
    case 0: {
        KivLanguage = value;
        KivConfig = (STRINGARRAY *)extra;
        REGISTRY kiv("KIV4", "Software\\Arvex\\", 1);
        OldHome = kiv.Read("HomePath");
        OldHome.NotNull();
        break;
    }
    case 5:
        if (value == 3 && window2) {
            char dest[MAX_PATH * 2] = "";
            GetDlgItemTextA(window2, 201, dest, sizeof(dest));
            KivDestinationChosen(window1, dest);
        }
        break;
    case 7:
        if (CarryOver)
            CopySettings();
        ResetRexxOptions();
        break;
    default:
        break;
    }
    return 1;
}

}  // namespace SETUP
