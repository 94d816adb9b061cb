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
#include "setup/core/installscope.h"
#include "setup/core/setupcfg.h"
#include "setup/shared/elevation.h"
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

SCOPESTATE ScopeState = SCOPE_OK;
BOOL HandedOver = FALSE;
STRING ScopeWhy("");

namespace {
INSTALLSCOPE::SCOPE ProductScope = INSTALLSCOPE::SCOPE_MACHINE;
INSTALLSCOPE::ARCH ProductArch = INSTALLSCOPE::ARCH_X86;

// The folder "InstallPath" is relative to, for this run's scope and architecture.
STRING ProgramsBase()
{
    STRING programfiles = ProductArch == INSTALLSCOPE::ARCH_X64 ? OSYS::ProgramFiles64() : GetWin32SystemPath(2);
    STRING local = OSYS::LocalAppData();
    programfiles.NotNull();
    local.NotNull();
    return STRING(INSTALLSCOPE::ProgramsBase(REGISTRATION::PerUser(), local.Buffer, programfiles.Buffer).c_str());
}

void ChooseScope(int requested)
{
    ScopeState = SCOPE_OK;
    ScopeWhy = "";
    STRING scope = SETUP::ConfigValue("InstallScope"), arch = SETUP::ConfigValue("Architecture");
    scope.NotNull();
    arch.NotNull();
    if (!INSTALLSCOPE::ParseScope(scope.Buffer, ProductScope) || !INSTALLSCOPE::ParseArchitecture(arch.Buffer, ProductArch)) {
        ScopeState = SCOPE_BADVALUE;
        ScopeWhy.Format("setup.cfg: InstallScope=%s, Architecture=%s: machine, user or choose and x86 or x64 expected",
                        scope.Buffer, arch.Buffer);
        return;
    }
    if (ProductArch == INSTALLSCOPE::ARCH_X64 && !OSYS::Is64BitWindows()) {
        ScopeState = SCOPE_NOTX64;
        ScopeWhy = "a 64-bit product needs 64-bit Windows";
        return;
    }
    INSTALLSCOPE::RUN run = INSTALLSCOPE::Resolve(ProductScope, requested);
    if (!run.Error.empty()) {
        ScopeState = SCOPE_REFUSED;
        ScopeWhy = run.Error.c_str();
        return;
    }
    REGISTRATION::SetScope(run.PerUser, ProductArch == INSTALLSCOPE::ARCH_X64);
}
}  // namespace

BOOL ScopeChoosable() { return ProductScope == INSTALLSCOPE::SCOPE_CHOOSE; }

int ScopeText() { return ScopeState == SCOPE_NOTX64 ? 3700 : ScopeState == SCOPE_REFUSED ? 3701 : 3702; }

void UseScope(bool peruser)
{
    REGISTRATION::SetScope(peruser, ProductArch == INSTALLSCOPE::ARCH_X64);
    SETUP::InstallPath = InitialInstallPath();
    LogPrintf("Install: for %s, initial path %s\n", peruser ? "the current user" : "all users", SETUP::InstallPath.Buffer);
}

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
    return SETUPCFG::DefaultInstallPath(SETUP::ConfigValue("InstallPath").Buffer, ProgramsBase().Buffer);
}

BOOL LoadSetup(int requested, SETUPCFG::CFGPROBLEM *problem)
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

    ChooseScope(requested);
    LogPrintf("Install: scope %s%s%s%s\n", REGISTRATION::PerUser() ? "current user" : "all users",
              REGISTRATION::Wide64() ? ", 64-bit" : "", ScopeState == SCOPE_OK ? "" : "; refused: ", ScopeWhy.Buffer);
    LogPrintf("Install: registration %s%s %s\n", REGISTRATION::KEYPATH, SETUP::ConfigValue("IniKey").Buffer,
              REGISTRATION::Installed(SETUP::ConfigValue("IniKey").Buffer) ? "found" : "missing");
    SETUP::InstallPath = INSTALL::InitialInstallPath();
    LogPrintf("Install: initial path %s\n", SETUP::InstallPath.Buffer);

    return TRUE;
}

}  // namespace INSTALL

namespace {

// "/SCOPE:USER" or "/SCOPE:MACHINE" on the command line: 1, 0; else -1.
int RequestedScope()
{
    if (!App.TestArgValue("SCOPE", 0))
        return -1;
    STRING value = App.GetArgValue("SCOPE", 0);
    if (value.IsNull())
        return -1;
    return StrICmp(value.Buffer, "USER", 1) == 0 ? 1 : StrICmp(value.Buffer, "MACHINE", 1) == 0 ? 0 : -1;
}

// A refusal of the scope or architecture, or of the rights for all users, in a box.
void ScopeBox(const char *caption, int number)
{
    STRING text = SETUP::Text(number);
    text.Replace("$PROGRAM", SETUP::ConfigValue("AppName").Buffer, 1);
    ErrorBox(nullptr, caption, text.Buffer);
}

}  // namespace

int InstallMain()
{
    STRING caption = SETUP::Text(2900);
    int requested = RequestedScope();
    SETUPCFG::CFGPROBLEM problem = SETUPCFG::CFG_FINE;
    if (!INSTALL::LoadSetup(requested, &problem)) {
        STRING text("File SETUP.CFG not found.\r(Program already installed?)");
        if (problem != SETUPCFG::CFG_FINE)
            text.Append("\r\r").Append(SETUP::Text(3045 + (int)problem));
        ErrorBox(nullptr, caption.Buffer, text.Buffer);
        return 0;
    }
    STRING appname = SETUP::ConfigValue("AppName");
    if (INSTALL::ScopeState != INSTALL::SCOPE_OK) {
        LogPrintf("Install: refused: %s\n", INSTALL::ScopeWhy.Buffer);
        ScopeBox(caption.Buffer, INSTALL::ScopeText());
        return 0;
    }
    // For all users without administrator rights: a second start that has them does it
    // (with "choose" the welcome page asks first).
    if (!REGISTRATION::PerUser() && (!INSTALL::ScopeChoosable() || requested >= 0) && ELEVATION::Needed()) {
        char program[MAX_PATH + 1] = "";
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        if (ELEVATION::Relaunch(program, "") < 0)
            ScopeBox(caption.Buffer, 3704);
        return 0;
    }
    SETUPDIALOG *frame = new SETUPDIALOG(caption.Buffer, SETUP::Text(2987).Buffer, -1);
    STRING title = frame->GetText();
    title.Replace("Arvex", appname.Buffer, 1);
    frame->SetText(title.Buffer);

    STRING rolledback;
    if (INSTALLRUN::RecoverKilledRun(rolledback))
        LogPrintf("Install: an earlier run into %s was interrupted; its changes were rolled back\n", rolledback.Buffer);
    int result = frame->hWnd ? frame->Run(InstallSteps, 7) : 0;
    LogPrintf("Install: wizard result %d\n", result);
    if (INSTALL::HandedOver) {
        delete frame;
        return 0;
    }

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
        // Opened as the Explorer opens it, in its own folder: not in setup's, which for a
        // single-file installer is a private folder that goes when setup ends.
        if (SETUP::FinalFile.StrLen > 0)
            ShellExecuteA(nullptr, "open", SETUP::FinalFile.Buffer, nullptr,
                          OSYS::DirectoryOf(SETUP::FinalFile.Buffer).Buffer, SW_SHOWNORMAL);
    }
    delete frame;
    return 0;
}
