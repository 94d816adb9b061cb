// The installer's driver: setup.cfg, the hooks' first and last calls, the initial
// destination, the seven-step wizard and the closing message.
#include "setup/install/install.h"

#include <shellapi.h>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/winmisc.h"
#include "setup/core/setupcfg.h"
#include "setup/shared/hooks.h"
#include "setup/registration/registration.h"
#include "setup/install/installwork.h"

namespace {

const WIZARDSTEP InstallSteps[] = {
    {1, 2912, 2913, 2001, 0, WelcomePage, 0},
    {2, 2904, 2905, 2003, 0, LicensePage, 0},
    {3, 2902, 2903, 2002, 0, DestinationPage, 0},
    {4, 2906, 2907, 2004, 0, CopyPage, 0},
    {5, 2916, 2917, 2005, 0, ShortcutsPage, 0},
    {6, 2914, 2915, 2006, 0, AdvertisingPage, 0},
    {7, 2918, 2919, 2009, 0, FinishPage, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
};

BOOL DirectoryExists(const char *dir)
{
    DWORD a = GetFileAttributesA(dir);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

namespace INSTALL {

STRING EarlierValue(const char *name) { return REGISTRATION::Read(SETUP::ConfigValue("IniKey").Buffer, name); }

STRING InitialInstallPath()
{
    STRING earlier = EarlierValue(REGISTRATION::VALUE::PATH);
    if (earlier.StrLen > 0 && DirectoryExists(earlier.Buffer))
        return earlier;
    return SETUPCFG::DefaultInstallPath(SETUP::ConfigValue("InstallPath").Buffer, GetWin32SystemPath(2).Buffer);
}

BOOL LoadSetup()
{
    if (!SETUP::Config.LoadFile("setup.cfg"))
        return FALSE;
    SETUPHOOKS::ChooseProductHook();
    SETUPHOOKS::CallSetupHook(0, nullptr);
    SETUPHOOKS::CallNewSetupHook(0, App.Language, nullptr, nullptr, nullptr, (intptr_t)&SETUP::Config);
    SETUPCFG::ApplyLanguageVariants(SETUP::Config, SETUP::Text(2980).Buffer);

    SETUP::ProductTitle = SETUP::ConfigValue("AppName");
    SETUP::ProductTitle.Append(" ").Append(SETUP::ConfigValue("AppVersion"));
    SETUP::ConfigValue("Advertise", "");

    LogPrintf("Install: registration %s%s %s\n", REGISTRATION::KEYPATH, SETUP::ConfigValue("IniKey").Buffer,
              REGISTRATION::Installed(SETUP::ConfigValue("IniKey").Buffer) ? "found" : "missing");
    SETUP::InstallPath = INSTALL::InitialInstallPath();
    LogPrintf("Install: initial path %s\n", SETUP::InstallPath.Buffer);

    return TRUE;
}

}  // namespace INSTALL

int InstallMain()
{
    STRING caption = SETUP::Text(2900);
    if (!INSTALL::LoadSetup()) {
        ErrorBox(nullptr, caption.Buffer, "File SETUP.CFG not found.\r(Program already installed?)");
        return 0;
    }
    STRING appname = SETUP::ConfigValue("AppName");
    SETUPDIALOG *frame = new SETUPDIALOG(caption.Buffer, SETUP::Text(2987).Buffer, -1);
    STRING title = frame->GetText();
    title.Replace("Arvex", appname.Buffer, 1);
    frame->SetText(title.Buffer);

    int result = frame->hWnd ? frame->Run(InstallSteps, 7) : 0;
    LogPrintf("Install: wizard result %d\n", result);

    if (result != 0)
        SETUPHOOKS::CallSetupHook(1, SETUP::InstallPath.Buffer);
    SETUPHOOKS::CallNewSetupHook(1, result, nullptr, nullptr, nullptr, 0);

    INSTALLWORK::DeleteAfterExtract();

    frame->Show(SW_HIDE);
    if (result != 0) {
        if (SETUP::ConfigNumber("NoFinalPopup", "0") == 0) {
            STRING boxcaption = caption;
            boxcaption.Append(" ").Append(appname);
            STRING text = SETUP::Text(2994);
            text.Replace("$PROGRAM", appname.Buffer, 1);
            InfoBox(nullptr, boxcaption.Buffer, text.Buffer);
        }
        if (SETUP::FinalFile.StrLen > 0)
            ShellExecuteA(nullptr, "open", SETUP::FinalFile.Buffer, nullptr, nullptr, SW_SHOWNORMAL);
    }
    delete frame;
    return 0;
}
