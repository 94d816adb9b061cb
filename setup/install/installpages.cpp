// The installer's first three pages: welcome (with the earlier installation), licence
// and destination.
#include <cstdlib>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/ui/wincontrols.h"
#include "corvid/ui/winmisc.h"
#include "corvid/ui/winprint.h"
#include "setup/core/licensetexts.h"
#include "setup/core/setupcfg.h"
#include "setup/install/install.h"
#include "setup/install/installrun.h"
#include "setup/shared/elevation.h"
#include "setup/registration/registration.h"

namespace {

// Longest destination the user can type; a longer one from the registry or setup.cfg
// widens it, so a path is never cut.
const int DestinationLimit = 64;

STRING LicenseText;
STRING FolderTitle;

void PrintLicense(HWND owner) { PrintPlainText(owner, "ORDER", LicenseText.Buffer, LicenseText.StrLen); }

void LicenseCommand(WIZARDPAGE *page, int id, int notification, HWND control)
{
    if (notification != BN_CLICKED)
        return;
    if (id == 101)
        PrintLicense(page->Frame->hWnd);
    else if (id == 241)
        EnableWindow(page->Frame->Control(WIZARD_NEXT),
                     SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

STRING ReadLicense()
{
    const char *file = SETUPCFG::LicenseFile(atoi(SETUP::Text(2984).Buffer));
    STRING text;
    if (!text.Load(file, "rb") || text.IsNull()) {
        LogPrintf("Licence: %s not read, built-in text\n", file);
        text = SETUPCFG::BuiltinLicense(StrICmp(file, "LIZENZ.TXT", 1) == 0);
    }
    text = SETUPCFG::ReplacePlaceholder(text, "$PROGRAM", SETUP::ProductTitle.Buffer);
    return SETUPCFG::NormaliseLineEnds(text);
}

}  // namespace

namespace {

// The kind of installation from the earlier installation in the current scope.
void ShowInstallationChoice(WIZARDPAGE *page)
{
    STRING installed = INSTALL::EarlierValue(REGISTRATION::VALUE::DISPLAYVERSION);
    installed.NotNull();
    BOOL earlier = REGISTRATION::Installed(SETUP::ConfigValue("IniKey").Buffer);
    SETUPCFG::CHOICE choice = SETUPCFG::ChooseInstallation(earlier, installed.Buffer,
                                                           SETUP::ConfigValue("AppVersion").Buffer,
                                                           SETUP::InstallChoice.Buffer);
    SETUP::InstallChoice = choice.Value;
    LogPrintf("Welcome: earlier %d version %s choice %s\n", earlier, installed.Buffer, choice.Value.Buffer);
    EnableWindow(GetDlgItem(page->hWnd, 222), choice.RepairEnabled);
    EnableWindow(GetDlgItem(page->hWnd, 223), choice.UpdateEnabled);
    CheckRadioButton(page->hWnd, 221, 223, 221 + atoi(SETUP::InstallChoice.Buffer));
}

// "For me only" or "for all users": the earlier installation is looked up again there.
void WelcomeCommand(WIZARDPAGE *page, int id, int notification, HWND control)
{
    if ((id != 231 && id != 232) || notification != BN_CLICKED)
        return;
    bool peruser = id == 231;
    if (peruser == REGISTRATION::PerUser())
        return;
    INSTALL::UseScope(peruser);
    SETUP::InstallChoice = "0";
    ShowInstallationChoice(page);
}

}  // namespace

int WelcomePage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    STRING warning = SETUP::ConfigValue("WelcomeWarning");
    if (warning.StrLen > 0)
        InfoBox(page->hWnd, SETUP::ConfigValue("AppName").Buffer, warning.Buffer);

    int icon = SETUP::ConfigNumber("IdIcon");
    if (icon != 0) {
        HICON h = LoadIconA((HINSTANCE)App.hInstance, MAKEINTRESOURCEA(icon));
        if (h)
            SendDlgItemMessageA(frame->hWnd, 10793, STM_SETICON, (WPARAM)h, 0);
    }

    if (INSTALL::ScopeChoosable()) {
        CheckRadioButton(page->hWnd, 231, 232, REGISTRATION::PerUser() ? 231 : 232);
        page->OnCommand = WelcomeCommand;
    } else {
        // Without the choice the welcome text has the room of the scope group too.
        for (int id : {111, 231, 232})
            ShowWindow(GetDlgItem(page->hWnd, id), SW_HIDE);
        RECT text, group;
        GetWindowRect(GetDlgItem(page->hWnd, 201), &text);
        GetWindowRect(GetDlgItem(page->hWnd, 110), &group);
        MapWindowPoints(nullptr, page->hWnd, (POINT *)&text, 2);
        MapWindowPoints(nullptr, page->hWnd, (POINT *)&group, 2);
        MoveWindow(GetDlgItem(page->hWnd, 201), text.left, text.top, text.right - text.left,
                   group.top - text.top - 4, FALSE);
    }
    ShowInstallationChoice(page);

    STRING title = CONTROL(frame->hWnd, 10782).GetText();
    title.Append(SETUP::ProductTitle);
    SetDlgItemTextA(frame->hWnd, 10782, title.Buffer);
    STRING message = SETUP::ConfigValue("WelcomeMsg");
    SetDlgItemTextA(frame->hWnd, 10783, SETUPCFG::FirstLine(message).Buffer);
    if (INSTALL::IsDowngrade()) {
        STRING installed = INSTALL::EarlierValue(REGISTRATION::VALUE::DISPLAYVERSION);
        STRING note = SETUP::Text(3041);
        note.Replace("$VERSION", installed.Buffer, 1);
        note.Replace("$PROGRAM", SETUP::ConfigValue("AppName").Buffer, 1);
        message = STRING(message) || "\r\n\r\n" || note;
    }
    SetDlgItemTextA(page->hWnd, 201, message.Buffer);

    page->AddBinding(new RADIOBINDING(221, &SETUP::InstallChoice, 0));
    page->AddBinding(new RADIOBINDING(222, &SETUP::InstallChoice, 1));
    page->AddBinding(new RADIOBINDING(223, &SETUP::InstallChoice, 2));
    EnableWindow(frame->Control(WIZARD_NEXT), TRUE);
    for (;;) {
        int result = frame->RunPage(page);
        if (result != WIZARD_NEXT)
            return result;
        if (INSTALL::IsDowngrade()) {
            STRING installed = INSTALL::EarlierValue(REGISTRATION::VALUE::DISPLAYVERSION);
            STRING question = SETUP::Text(3042);
            question.Replace("$VERSION", installed.Buffer, 1);
            question.Replace("$PROGRAM", SETUP::ConfigValue("AppName").Buffer, 1);
            if (!AskYesNo(page->hWnd, SETUP::Text(2900).Buffer, question.Buffer))
                continue;
        }
        // For all users without administrator rights: a second start that has them goes on.
        if (INSTALL::ScopeChoosable() && !REGISTRATION::PerUser() && ELEVATION::Needed()) {
            char program[MAX_PATH + 1] = "";
            GetModuleFileNameA(nullptr, program, MAX_PATH);
            if (ELEVATION::Relaunch(program, "/SCOPE:MACHINE") >= 0) {
                INSTALL::HandedOver = TRUE;
                return 0;
            }
            STRING text = SETUP::Text(3704);
            text.Replace("$PROGRAM", SETUP::ConfigValue("AppName").Buffer, 1);
            ErrorBox(page->hWnd, SETUP::ConfigValue("AppName").Buffer, text.Buffer);
            continue;
        }
        return result;
    }
}

int LicensePage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    if (StrICmp(SETUP::InstallChoice.Buffer, "1", 1) == 0)
        return WIZARD_SKIP;
    LicenseText = ReadLicense();
    HWND edit = GetDlgItem(page->hWnd, 201);
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(edit, LicenseText.Buffer);
    SendMessageA(edit, EM_SETSEL, 0, 1);

    page->OnCommand = LicenseCommand;
    HWND next = frame->Control(WIZARD_NEXT);
    EnableWindow(next, FALSE);
    // No default button: Enter then sends IDOK, which the frame ignores while Next is off.
    SendMessageA(frame->hWnd, DM_SETDEFID, IDOK, 0);
    SendMessageA(next, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    return frame->RunPage(page);
}

int DestinationPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    int limit = SETUP::InstallPath.StrLen > DestinationLimit ? SETUP::InstallPath.StrLen : DestinationLimit;
    page->AddBinding(new EDITBINDING(201, &SETUP::InstallPath, limit));
    FolderTitle = SETUP::Text(2902);
    FolderTitle.Append("|*");
    page->AddBinding(new PUSHBINDING(101, &FolderTitle, BrowseFolderAction, 201));
    if (atoi(SETUP::InstallChoice.Buffer) > 0) {
        EnableWindow(GetDlgItem(page->hWnd, 201), FALSE);
        EnableWindow(GetDlgItem(page->hWnd, 101), FALSE);
    }
    int result;
    for (;;) {
        result = frame->RunPage(page);
        INSTALLRUN::SetDestination(SETUP::InstallPath);
        int needed = INSTALLRUN::PathTooLong();
        if (result != WIZARD_NEXT || needed == 0)
            break;
        STRING text;
        text.Format(SETUP::Text(3043).Buffer, needed);
        ErrorBox(page->hWnd, SETUP::Text(2900).Buffer, text.Buffer);
    }
    LogPrintf("Destination: %s\n", SETUP::InstallPath.Buffer);
    return result;
}
