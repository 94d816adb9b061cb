// A dialog with one of each common control, for the GUI driver's black-box test.
// Usage: guidemo [OK-EXIT-CODE]. Exits with that code on OK (default 1), 2 on Cancel
// or Escape, 3 when closed by WM_CLOSE.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "guidemo.h"

namespace {

int g_okCode = 1;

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
}

void Init(HWND dlg)
{
    for (const wchar_t* c : {L"Red", L"Green", L"Blue"})
        SendDlgItemMessageW(dlg, IDC_COLOURS, LB_ADDSTRING, 0, (LPARAM)c);
    for (const wchar_t* s : {L"Small", L"Medium", L"Large"})
        SendDlgItemMessageW(dlg, IDC_SIZES, CB_ADDSTRING, 0, (LPARAM)s);
    Reset(dlg);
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
    return (int)DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_GUIDEMO), nullptr, DialogProc, 0);
}
