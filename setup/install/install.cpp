// The installer's driver: setup.cfg, the hooks' first and last calls, the initial
// destination, the seven-step wizard and the closing message.
#include "setup/install/install.h"

#include <shellapi.h>

#include <string>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/winmisc.h"
#include "setup/core/setupcfg.h"
#include "setup/shared/hooks.h"
#include "setup/registration/registration.h"
#include "setup/install/installrun.h"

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

BOOL IsDowngrade()
{
    STRING installed = EarlierValue(REGISTRATION::VALUE::DISPLAYVERSION);
    return REGISTRATION::Installed(SETUP::ConfigValue("IniKey").Buffer) && installed.StrLen > 0 &&
           SETUPCFG::CompareVersions(installed.Buffer, SETUP::ConfigValue("AppVersion").Buffer) > 0;
}

STRING InitialInstallPath()
{
    STRING earlier = EarlierValue(REGISTRATION::VALUE::PATH);
    if (earlier.StrLen > 0 && DirectoryExists(earlier.Buffer))
        return earlier;
    return SETUPCFG::DefaultInstallPath(SETUP::ConfigValue("InstallPath").Buffer, GetWin32SystemPath(2).Buffer);
}

BOOL LoadSetup(SETUPCFG::CFGPROBLEM *problem)
{
    if (!SETUP::Config.LoadFile("setup.cfg"))
        return FALSE;
    std::string bytes;
    HANDLE h = CreateFileA("setup.cfg", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        char buf[65536];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof(buf), &got, nullptr) && got > 0)
            bytes.append(buf, got);
        CloseHandle(h);
    }
    SETUPCFG::CFGPROBLEM why = SETUPCFG::ConfigProblem(bytes.data(), bytes.size(), true);
    if (why != SETUPCFG::CFG_FINE) {
        if (problem)
            *problem = why;
        return FALSE;
    }
    SETUPHOOKS::ChooseProductHook();
    SETUPHOOKS::CallSetupHook(0, nullptr);
    SETUPHOOKS::CallNewSetupHook(0, App.Language, nullptr, nullptr, nullptr, (intptr_t)&SETUP::Config);
    SETUPCFG::ApplyLanguageVariants(SETUP::Config, SETUP::Text(2980).Buffer);

    why = SETUPCFG::ConfigProblem(bytes.data(), bytes.size(), SETUP::ConfigValue("AppName").StrLen > 0);
    if (why != SETUPCFG::CFG_FINE) {
        if (problem)
            *problem = why;
        return FALSE;
    }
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
    SETUPCFG::CFGPROBLEM problem = SETUPCFG::CFG_FINE;
    if (!INSTALL::LoadSetup(&problem)) {
        STRING text("File SETUP.CFG not found.\r(Program already installed?)");
        if (problem != SETUPCFG::CFG_FINE)
            text.Append("\r\r").Append(SETUP::Text(3045 + (int)problem));
        ErrorBox(nullptr, caption.Buffer, text.Buffer);
        return 0;
    }
    STRING appname = SETUP::ConfigValue("AppName");
    SETUPDIALOG *frame = new SETUPDIALOG(caption.Buffer, SETUP::Text(2987).Buffer, -1);
    STRING title = frame->GetText();
    title.Replace("Arvex", appname.Buffer, 1);
    frame->SetText(title.Buffer);

    STRING rolledback;
    if (INSTALLRUN::RecoverKilledRun(rolledback))
        LogPrintf("Install: an earlier run into %s was interrupted; its changes were rolled back\n", rolledback.Buffer);
    int result = frame->hWnd ? frame->Run(InstallSteps, 7) : 0;
    LogPrintf("Install: wizard result %d\n", result);

    INSTALLRUN::Finish(result);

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
