#include "setup/shared/setupdialog.h"

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/os/osys.h"
#include "corvid/ui/winmisc.h"

namespace {

// A 2-pixel line: shadow colour over highlight colour, the etched look of a divider.
class SEPARATORLINE : public WINDOW {
public:
    LRESULT WindowProc(UINT msg, WPARAM wparam, LPARAM lparam) override
    {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hWnd, &ps);
            RECT r = GetClientRect();
            RECT row = {r.left, r.top, r.right, r.top + 1};
            FillRect(dc, &row, GetSysColorBrush(COLOR_BTNSHADOW));
            row.top = r.top + 1;
            row.bottom = r.top + 2;
            FillRect(dc, &row, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            EndPaint(hWnd, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND)
            return 1;
        return WINDOW::WindowProc(msg, wparam, lparam);
    }
};

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child)
{
    RECT r = {0, 0, 0, 0};
    if (!child)
        return r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, parent, (POINT *)&r, 2);
    return r;
}

void SetButtonDefault(HWND button, BOOL on)
{
    if (button)
        SendMessageA(button, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

}  // namespace

WIZARDPAGE::WIZARDPAGE(int templ, SETUPDIALOG *frame, int param)
    : DATADIALOG(templ, frame ? frame->hWnd : nullptr), Frame(frame), Param(param), OnCommand(nullptr), UserData(0)
{
}

BOOL WIZARDPAGE::DialogProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_COMMAND) {
        int id = LOWORD(wparam);
        HWND ctl = (HWND)lparam;
        if (HIWORD(wparam) == 0 && IsPushButton(ctl) && FindBinding(id)) {
            FindBinding(id)->Push();
            return TRUE;
        }
        if (HIWORD(wparam) == 0 || HIWORD(wparam) == EN_CHANGE || HIWORD(wparam) == LBN_SELCHANGE)
            UpdateDependencies(id, ctl);
        if (OnCommand)
            OnCommand(this, id, HIWORD(wparam), ctl);
        // The page never ends itself: only the frame's buttons end a step.
        return TRUE;
    }
    if (msg == WM_CLOSE)
        return TRUE;
    if (Frame && Frame->FullPage) {
        if (msg == WM_CTLCOLORDLG)
            return (BOOL)(INT_PTR)Frame->WhiteBrush();
        if (msg == WM_CTLCOLORSTATIC && GetDlgCtrlID((HWND)lparam) != 2070) {
            SetBkColor((HDC)wparam, RGB(255, 255, 255));
            return (BOOL)(INT_PTR)Frame->WhiteBrush();
        }
    }
    return DATADIALOG::DialogProc(msg, wparam, lparam);
}

SETUPDIALOG::SETUPDIALOG(const char *caption, const char *cancelquestion, int subtitlefontsize)
    : pSubDlg(nullptr), CancelQuestion(cancelquestion), Caption(caption), SubtitleFontSize(subtitlefontsize),
      hTitleFont(nullptr), hSubtitleFont(nullptr), hWhiteBrush(nullptr), hFullTitleFont(nullptr), Lines{nullptr, nullptr},
      FullPage(FALSE), Hook(nullptr), Quit(FALSE), PageEnded(FALSE), PageResult(0)
{
    Create(10702, nullptr);
    if (!hWnd)
        return;
    SetText(caption);
    // The frame paints its header band itself: never over the header's icon or the page.
    SetWindowLongA(hWnd, GWL_STYLE, GetWindowLongA(hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
    MakeLines();
    ShowWindow(Control(901), SW_HIDE);
}

SETUPDIALOG::~SETUPDIALOG()
{
    ARVEX_ASSERT(!this->pSubDlg, nullptr);
    delete pSubDlg;
    pSubDlg = nullptr;
    for (WINDOW *&l : Lines) {
        delete l;
        l = nullptr;
    }
    if (hWnd)
        DestroyWindow(hWnd);
    hWnd = nullptr;
    if (hTitleFont)
        DeleteObject(hTitleFont);
    if (hSubtitleFont)
        DeleteObject(hSubtitleFont);
    if (hWhiteBrush)
        DeleteObject(hWhiteBrush);
    if (hFullTitleFont)
        DeleteObject(hFullTitleFont);
}

HBRUSH SETUPDIALOG::WhiteBrush()
{
    if (!hWhiteBrush)
        hWhiteBrush = CreateSolidBrush(RGB(255, 255, 255));
    return hWhiteBrush;
}

void SETUPDIALOG::ShowHeader(BOOL show)
{
    for (int id : {10782, 10783, 10793})
        ShowWindow(Control(id), show ? SW_SHOW : SW_HIDE);
    if (Lines[0])
        ShowWindow(Lines[0]->hWnd, show ? SW_SHOW : SW_HIDE);
}

void SETUPDIALOG::ShowFullPage(WIZARDPAGE *page)
{
    if (!page || !page->hWnd)
        return;
    char text[512];
    GetDlgItemTextA(hWnd, 10782, text, sizeof text);
    SetDlgItemTextA(page->hWnd, 282, text);
    GetDlgItemTextA(hWnd, 10783, text, sizeof text);
    SetDlgItemTextA(page->hWnd, 283, text);
    if (!hFullTitleFont)
        hFullTitleFont = MakeFont("Tahoma", 12, TRUE, FALSE);
    SendDlgItemMessageA(page->hWnd, 282, WM_SETFONT, (WPARAM)hFullTitleFont, TRUE);
    FullPage = TRUE;
    ShowHeader(FALSE);
    RECT client;
    ::GetClientRect(hWnd, &client);
    RECT line = Lines[1] ? ChildRect(hWnd, Lines[1]->hWnd) : ChildRect(hWnd, Control(10780));
    SetWindowPos(page->hWnd, nullptr, 0, 0, client.right, line.top, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND band = GetDlgItem(page->hWnd, 2070);
    if (band) {
        RECT b = ChildRect(page->hWnd, band);
        SetWindowPos(band, nullptr, 0, 0, b.right - b.left, line.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hWnd, nullptr, TRUE);
}

void SETUPDIALOG::MakeLines()
{
    RECT header = ChildRect(hWnd, Control(10792));
    RECT page = ChildRect(hWnd, Control(10791));
    RECT back = ChildRect(hWnd, Control(10780));
    int width = header.right - header.left;
    int y[2] = {header.bottom - 1, page.bottom + (back.top - page.bottom) / 4};
    for (int i = 0; i < 2; i++) {
        SEPARATORLINE *line = new SEPARATORLINE();
        line->Create(WS_CHILD | WS_VISIBLE, "", header.left, y[i], width, 2, hWnd, 100 + i);
        Lines[i] = line;
    }
}

void SETUPDIALOG::SetFonts()
{
    if (!hTitleFont)
        hTitleFont = MakeFont("Arial", 9, TRUE, FALSE);
    SendMessageA(Control(10782), WM_SETFONT, (WPARAM)hTitleFont, TRUE);
    if (SubtitleFontSize != -1) {
        if (!hSubtitleFont)
            hSubtitleFont = MakeFont("Arial", SubtitleFontSize, TRUE, FALSE);
        SendMessageA(Control(10783), WM_SETFONT, (WPARAM)hSubtitleFont, TRUE);
    }
}

BOOL SETUPDIALOG::ShowStep(const WIZARDSTEP &step, BOOL first, BOOL last)
{
    if (FullPage) {
        FullPage = FALSE;
        ShowHeader(TRUE);
        InvalidateRect(hWnd, nullptr, TRUE);
    }
    SetDlgItemTextA(hWnd, 10782, OSYS::GetStringFromResource(step.TitleText, ResourceModule()).Buffer);
    SetDlgItemTextA(hWnd, 10783, OSYS::GetStringFromResource(step.SubtitleText, ResourceModule()).Buffer);
    SetFonts();

    HWND area = Control(10791);
    ShowWindow(area, SW_SHOW);
    RECT r = ChildRect(hWnd, area);
    ShowWindow(area, SW_HIDE);
    pSubDlg = new WIZARDPAGE(step.PageDialog, this, step.PageParam);
    if (!pSubDlg->hWnd) {
        delete pSubDlg;
        pSubDlg = nullptr;
    }
    if (!ARVEX_ASSERT(this->pSubDlg, nullptr))
        return FALSE;
    if (!pSubDlg)
        return FALSE;
    HWND page = pSubDlg->hWnd;
    LONG style = GetWindowLongA(page, GWL_STYLE);
    style &= ~(WS_POPUP | WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_SYSMENU);
    SetWindowLongA(page, GWL_STYLE, style | WS_CHILD);
    LONG exstyle = GetWindowLongA(page, GWL_EXSTYLE);
    exstyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE);
    SetWindowLongA(page, GWL_EXSTYLE, exstyle | WS_EX_CONTROLPARENT);
    if (::GetParent(page) != hWnd)
        SetParent(page, hWnd);
    // Tests tell the pages apart by this id.
    SetWindowLongA(page, GWL_ID, step.PageDialog);
    // Right after the placeholder in the tab order: before the frame's buttons.
    SetWindowPos(page, area, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);
    ShowWindow(page, SW_SHOW);

    HWND back = Control(10780), next = Control(10781), cancel = Control(IDCANCEL);
    if (last) {
        ShowWindow(next, SW_HIDE);
        ShowWindow(back, SW_HIDE);
        SetButtonDefault(next, FALSE);
        SetButtonDefault(back, FALSE);
        SetWindowTextA(cancel, OSYS::GetStringFromResource(3000, ResourceModule()).Buffer);
        SendMessageA(hWnd, DM_SETDEFID, IDCANCEL, 0);
        SetButtonDefault(cancel, TRUE);
        SetFocus(cancel);
    } else {
        ShowWindow(next, SW_SHOW);
        if (first) {
            ShowWindow(back, SW_HIDE);
        } else {
            ShowWindow(back, SW_SHOW);
        }
        SetButtonDefault(back, FALSE);
        SetButtonDefault(cancel, FALSE);
        SendMessageA(hWnd, DM_SETDEFID, 10781, 0);
        SetButtonDefault(next, TRUE);
        SetFocus(next);
    }
    return TRUE;
}

int SETUPDIALOG::Run(const WIZARDSTEP *steps, int laststep)
{
    Hook = SETUP::NewSetupHook;
    Quit = FALSE;
    int step = 0;
    int previous = WIZARD_NEXT;
    for (;;) {
        const WIZARDSTEP &s = steps[step];
        BOOL last = s.IdStep == laststep;
        AssertCondition(s.IdStep != 0, "steps[step].idstep!=0", __FILE__, __LINE__, nullptr, 0);
        int result;
        if (ShowStep(s, step == 0, last)) {
            HWND page = pSubDlg->hWnd;
            if (Hook)
                Hook(4, s.IdStep, hWnd, page, (void *)s.Routine, s.HookExtra);
            result = s.Routine ? s.Routine(this, pSubDlg) : RunPage(pSubDlg);
            if (Hook)
                Hook(5, s.IdStep, hWnd, page, (void *)s.Routine, result);
            delete pSubDlg;
            pSubDlg = nullptr;
        } else {
            // No page to show: ask as if the user had cancelled.
            result = WIZARD_CANCEL;
        }
        if (result == WIZARD_SKIP)
            result = previous;
        if (Quit)
            return 0;
        if (result == WIZARD_BACK) {
            if (step == 0)
                AssertCondition(0, "FALSE", __FILE__, __LINE__, nullptr, 0);
            else
                step--;
        } else if (result == WIZARD_NEXT) {
            if (!last)
                step++;
        } else if (result == WIZARD_CANCEL) {
            if (last)
                return 1;
            // Yes keeps the wizard going on this step; No gives up. The caption is the
            // frame's as it stands now: the installer puts the product's name into it.
            if (!AskYesNo(hWnd, GetText().Buffer, CancelQuestion.Buffer))
                return 0;
        }
        previous = result;
    }
}

void SETUPDIALOG::FocusFirstControl(HWND page)
{
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG style = GetWindowLongA(c, GWL_STYLE);
        BOOL autoradio = (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                         ((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON);
        BOOL checked = (SendMessageA(c, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_RADIOBUTTON)) &&
                       SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (((style & WS_TABSTOP) && IsWindowEnabled(c) && IsWindowVisible(c) && !autoradio) || checked) {
            SetFocus(c);
            return;
        }
    }
}

int SETUPDIALOG::RunPage(WIZARDPAGE *page)
{
    PageEnded = FALSE;
    PageResult = 0;
    if (!page || !page->hWnd || !hWnd)
        return 0;
    page->Store = TRUE;
    page->ToControls();
    ShowWindow(hWnd, SW_SHOWNORMAL);
    SetForegroundWindow(hWnd);
    FocusFirstControl(page->hWnd);
    MSG msg;
    while (!PageEnded) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            if (got == 0)
                PostQuitMessage((int)msg.wParam);
            // The session is ending: the wizard gives up without asking.
            Quit = TRUE;
            PageResult = 0;
            break;
        }
        if (msg.message == WMU_END && msg.hwnd == hWnd) {
            PageResult = (int)msg.wParam;
            break;
        }
        if (IsDialogMessageA(hWnd, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    PageEnded = FALSE;
    page->FromControls();
    return PageResult;
}

BOOL SETUPDIALOG::DialogProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK && HIWORD(wparam) == 0) {
            HWND next = Control(WIZARD_NEXT);
            if (next && IsWindowEnabled(next))
                End(WIZARD_NEXT);
            return TRUE;
        }
        break;
    case WM_CLOSE: {
        // While a page lets no one leave (Cancel disabled, as during the copy), the close
        // box does nothing: ending the page would run it again once its work is done.
        HWND cancel = Control(IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            return TRUE;
        break;
    }
    case WMU_SETFOCUS: {
        HWND c = Control((int)wparam);
        if (c)
            SetFocus(c);
        return TRUE;
    }
    case WMU_END:
        // Reached the frame through another loop (a message box inside a page).
        PageEnded = TRUE;
        PageResult = (int)wparam;
        return TRUE;
    case WM_ERASEBKGND: {
        // The header area is painted white by the frame itself: a static control painting
        // it would draw over the header's icon (statics draw through their parent's DC).
        HDC dc = (HDC)wparam;
        RECT client;
        ::GetClientRect(hWnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
        RECT header = ChildRect(hWnd, Control(10792));
        if (FullPage && Lines[1])
            header.bottom = ChildRect(hWnd, Lines[1]->hWnd).top;
        FillRect(dc, &header, WhiteBrush());
        SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        int id = GetDlgCtrlID((HWND)lparam);
        if (id == 10782 || id == 10783 || id == 10793) {
            SetBkColor((HDC)wparam, RGB(255, 255, 255));
            return (BOOL)(INT_PTR)WhiteBrush();
        }
        break;
    }
    default:
        break;
    }
    return DIALOG::DialogProc(msg, wparam, lparam);
}
