#include "service/controllerdialog.h"

#include "corvid/frame/app.h"
#include "corvid/ui/winhelp.h"
#include "corvid/ui/winmisc.h"
#include "service/resource.h"
#include "service/servicecommands.h"
#include "service/serviceconfig.h"
#include "service/supervision.h"
#include "service/texts.h"

namespace {

const UINT_PTR StatusTimer = 1;
const UINT_PTR NoticeTimer = 2;

struct BUTTONCOMMAND {
    int Id;
    const char *Command;
};

const BUTTONCOMMAND Buttons[] = {
    {IDC_INSTALL, "INSTALL"},
    {IDC_UNINSTALL, "UNINSTALL"},
    {IDC_START, "START"},
    {IDC_STOP, "STOP"},
};

// The template holds the English captions; German replaces these.
struct CAPTION {
    int Id;
    int Text;
};

const CAPTION GermanCaptions[] = {
    {IDC_INSTALL, TXT_INSTALL}, {IDC_UNINSTALL, TXT_UNINSTALL}, {IDC_START, TXT_START},
    {IDC_STOP, TXT_STOP},       {IDC_DONE, TXT_DONE},
};

void EnableButton(HWND dialog, int id, int on)
{
    if (on >= 0)
        EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

}  // namespace

ControllerDialog::ControllerDialog(HWND notice) : DIALOG(), Notice(notice) {}

void ControllerDialog::SetResultLine(const char *text)
{
    SetDlgItemTextA(hWnd, IDC_RESULTLINE, text);
}

void ControllerDialog::RefreshStatus()
{
    int state = RunServiceCommand(STRING("QUERY_STATUS"));
    SetDlgItemTextA(hWnd, IDC_STATUSLINE, StatusText(state).Buffer);
    STATUSBUTTONS on = StatusButtons(state);
    EnableButton(hWnd, IDC_INSTALL, on.Install);
    EnableButton(hWnd, IDC_UNINSTALL, on.Uninstall);
    EnableButton(hWnd, IDC_START, on.Start);
    EnableButton(hWnd, IDC_STOP, on.Stop);
}

void ControllerDialog::RunCommand(int id)
{
    for (const BUTTONCOMMAND &b : Buttons) {
        if (b.Id == id) {
            BOOL ok = RunServiceCommand(STRING(b.Command)) == SERVICE_OK;
            SetResultLine(ServiceResultText(ok, b.Command).Buffer);
        }
    }
}

BOOL ControllerDialog::DialogProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_CLOSE:
        End(0);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wparam) != 0 || !IsPushButton((HWND)lparam))
            break;
        switch (LOWORD(wparam)) {
        case IDC_DONE:
            SetResultLine("");
            End(0);
            return TRUE;
        case IDC_HELPBUTTON:
            SetResultLine("");
            HelpFile.ShowContext(HelpContext(*ServiceConfig.Get("AppHelp")));
            return TRUE;
        case IDC_INSTALL:
        case IDC_UNINSTALL:
        case IDC_START:
        case IDC_STOP:
            RunCommand(LOWORD(wparam));
            return TRUE;
        default:
            SetResultLine("");
            break;
        }
        break;
    case WM_TIMER:
        if (wparam == StatusTimer) {
            RefreshStatus();
            return TRUE;
        }
        if (wparam == NoticeTimer) {
            KillTimer(hWnd, NoticeTimer);
            if (Notice && IsWindow(Notice))
                SetActiveWindow(Notice);
        }
        break;
    }
    return DIALOG::DialogProc(msg, wparam, lparam);
}

void RunControllerDialog()
{
    STRING caption(ServiceText(TXT_CAPTION));
    HWND notice = ShowNotice(nullptr, caption.Buffer, NoticeText(ConfigValue("AppName")).Buffer,
                             ConfigValue("AppRegKey"), "DontShowAgainSrvCtrl");

    HelpFile.SetFile(HelpFileName(*ServiceConfig.Get("AppHelp")).Buffer);

    ControllerDialog dialog(notice);
    dialog.Create(IDD_CONTROLLER, nullptr, nullptr);
    if (App.Language == LANGUAGE_GERMAN)
        for (const CAPTION &c : GermanCaptions)
            SetDlgItemTextA(dialog.hWnd, c.Id, ServiceText(c.Text));

    // What service.cfg sets beyond the five keys, read only.
    SetDlgItemTextA(dialog.hWnd, IDC_SETTINGS, ServiceText(TXT_SET_GROUP));
    std::vector<SETTINGLINE> lines = SettingLines(ReadSupervision(ServiceConfig, nullptr), App.Language);
    for (size_t i = 0; i < lines.size(); i++) {
        SetDlgItemTextA(dialog.hWnd, IDC_SETTINGLABEL + (int)i, ServiceText(lines[i].Label));
        SetDlgItemTextA(dialog.hWnd, IDC_SETTINGVALUE + (int)i, lines[i].Value.Buffer);
    }

    SetTimer(dialog.hWnd, StatusTimer, 2000, nullptr);
    SendMessageA(dialog.hWnd, WM_TIMER, StatusTimer, 0);
    if (notice)
        SetTimer(dialog.hWnd, NoticeTimer, 200, nullptr);
    dialog.RunModal();
    dialog.Destroy();
}
