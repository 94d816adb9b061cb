// A dialog with one of each common control, for the GUI driver's black-box test, and a
// child page dialog that changes as a wizard frame's page does.
// Usage: guidemo [OK-EXIT-CODE]. Exits with that code on OK (default 1), 2 on Cancel
// or Escape, 3 when closed by WM_CLOSE.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "guidemo.h"

namespace {

int g_okCode = 1;
HWND g_page = nullptr;
int g_pageTemplate = 0;
const UINT_PTR PageTimer = 1;

INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG;
}

// Shows page templ in the page area, as the wizard engine does: the page's control id is
// its template number.
void ShowPage(HWND dlg, int templ)
{
    if (g_page) DestroyWindow(g_page);
    g_page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templ), dlg, PageProc, 0);
    g_pageTemplate = templ;
    SetWindowLongW(g_page, GWL_ID, templ);
    RECT area;
    GetWindowRect(GetDlgItem(dlg, IDC_PAGEAREA), &area);
    MapWindowPoints(nullptr, dlg, (POINT*)&area, 2);
    SetWindowPos(g_page, HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void SetFileChecks(HWND dlg, const bool* checked)
{
    HWND files = GetDlgItem(dlg, IDC_FILES);
    for (int i = 0; i < 3; i++) ListView_SetCheckState(files, i, checked[i]);
}

std::wstring ItemText(HWND dlg, int id, bool list)
{
    LRESULT sel = SendDlgItemMessageW(dlg, id, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    if (sel < 0) return L"-";
    wchar_t buf[64] = L"";
    SendDlgItemMessageW(dlg, id, list ? LB_GETTEXT : CB_GETLBTEXT, sel, (LPARAM)buf);
    return buf;
}

void SetStatus(HWND dlg, const std::wstring& text)
{
    SetDlgItemTextW(dlg, IDC_STATUS, text.c_str());
}

void Reset(HWND dlg)
{
    SetDlgItemTextW(dlg, IDC_NAME, L"");
    CheckDlgButton(dlg, IDC_AGREE, BST_UNCHECKED);
    SendDlgItemMessageW(dlg, IDC_COLOURS, LB_SETCURSEL, (WPARAM)-1, 0);
    SendDlgItemMessageW(dlg, IDC_SIZES, CB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dlg, IDC_NEXT), FALSE);
    SendDlgItemMessageW(dlg, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    static const bool none[3] = {false, false, false};
    SetFileChecks(dlg, none);
}

void Init(HWND dlg)
{
    for (const wchar_t* c : {L"Red", L"Green", L"Blue"})
        SendDlgItemMessageW(dlg, IDC_COLOURS, LB_ADDSTRING, 0, (LPARAM)c);
    for (const wchar_t* s : {L"Small", L"Medium", L"Large"})
        SendDlgItemMessageW(dlg, IDC_SIZES, CB_ADDSTRING, 0, (LPARAM)s);
    SendDlgItemMessageW(dlg, IDC_PROGRESS, PBM_SETRANGE32, 0, 200);
    HWND files = GetDlgItem(dlg, IDC_FILES);
    ListView_SetExtendedListViewStyle(files, LVS_EX_CHECKBOXES);
    LVCOLUMNW col = {};
    col.mask = LVCF_WIDTH;
    col.cx = 200;
    SendMessageW(files, LVM_INSERTCOLUMNW, 0, (LPARAM)&col);
    int row = 0;
    for (const wchar_t* f : {L"Program files", L"Help files", L"Samples"}) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row++;
        item.pszText = (LPWSTR)f;
        SendMessageW(files, LVM_INSERTITEMW, 0, (LPARAM)&item);
    }
    Reset(dlg);
    static const bool help[3] = {false, true, false};
    SetFileChecks(dlg, help);
    // The area only marks where pages go; drawn, it would paint over them.
    ShowWindow(GetDlgItem(dlg, IDC_PAGEAREA), SW_HIDE);
    ShowPage(dlg, IDD_PAGE_FIRST);
    SetStatus(dlg, L"ready");
}

void Command(HWND dlg, int id, int code)
{
    switch (id) {
    case IDC_AGREE:
        EnableWindow(GetDlgItem(dlg, IDC_NEXT), IsDlgButtonChecked(dlg, IDC_AGREE) == BST_CHECKED);
        break;
    case IDC_COLOURS:
        if (code == LBN_SELCHANGE) SetStatus(dlg, L"colour: " + ItemText(dlg, IDC_COLOURS, true));
        break;
    case IDC_SIZES:
        if (code == CBN_SELCHANGE) SetStatus(dlg, L"size: " + ItemText(dlg, IDC_SIZES, false));
        break;
    case IDC_APPLY: {
        wchar_t name[128] = L"";
        GetDlgItemTextW(dlg, IDC_NAME, name, 128);
        SetStatus(dlg, std::wstring(L"name=") + name + L" agree=" +
                           (IsDlgButtonChecked(dlg, IDC_AGREE) == BST_CHECKED ? L"1" : L"0") +
                           L" colour=" + ItemText(dlg, IDC_COLOURS, true) + L" size=" + ItemText(dlg, IDC_SIZES, false));
        break;
    }
    case IDC_RESET:
        if (MessageBoxW(dlg, L"Reset all fields?", L"GUI demo", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            Reset(dlg);
            SetStatus(dlg, L"reset");
        } else {
            SetStatus(dlg, L"kept");
        }
        break;
    case IDC_NEXT:
        SetStatus(dlg, L"next");
        break;
    case IDC_STEP: {
        // A step of the work: the bar moves on and the first item is done.
        LRESULT pos = SendDlgItemMessageW(dlg, IDC_PROGRESS, PBM_GETPOS, 0, 0);
        SendDlgItemMessageW(dlg, IDC_PROGRESS, PBM_SETPOS, pos + 50, 0);
        ListView_SetCheckState(GetDlgItem(dlg, IDC_FILES), 0, TRUE);
        break;
    }
    case IDC_PAGE:
        // The page changes a moment later, as after a wizard's page work.
        SetTimer(dlg, PageTimer, 300, nullptr);
        break;
    case IDOK:
        EndDialog(dlg, g_okCode);
        break;
    case IDCANCEL:
        EndDialog(dlg, 2);
        break;
    }
}

INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        Init(dlg);
        return TRUE;
    case WM_COMMAND:
        Command(dlg, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_TIMER:
        if (wp == PageTimer) {
            KillTimer(dlg, PageTimer);
            ShowPage(dlg, g_pageTemplate == IDD_PAGE_LAST ? IDD_PAGE_FIRST : g_pageTemplate + 1);
        }
        return TRUE;
    case WM_CLOSE:
        EndDialog(dlg, 3);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc > 1) g_okCode = _wtoi(argv[1]);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    return (int)DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_GUIDEMO), nullptr, DialogProc, 0);
}
