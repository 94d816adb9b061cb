#include "corvid/ui/windows.h"

#include <commctrl.h>
#include <cstdlib>
#include <cstring>

#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"
#include "corvid/ui/loghotkeys.h"

static int ClassCounter = 0;

HELPHANDLER WINDOW::HelpHandler = nullptr;

void InitControlClasses()
{
    static BOOL done = FALSE;
    if (done)
        return;
    INITCOMMONCONTROLSEX icc;
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
    if (!InitCommonControlsEx(&icc))
        InitCommonControls();
    done = TRUE;
}

HMODULE ResourceModule()
{
    return App.hResource ? (HMODULE)App.hResource : GetModuleHandleA(nullptr);
}

static HICON WindowIcon(int id)
{
    HMODULE res = ResourceModule();
    HICON icon = nullptr;
    if (id > 0 && id < 0x10000)
        icon = LoadIconA(res, MAKEINTRESOURCEA(id));
    if (!icon)
        icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
    if (!icon)
        icon = LoadIconA(res, MAKEINTRESOURCEA(1));
    if (!icon)
        icon = LoadIconA(nullptr, IDI_APPLICATION);
    return icon;
}

WINDOW::WINDOW() : hWnd(nullptr), Id(-1), AutoDestroy(FALSE), MessageHook(nullptr) {}

WINDOW::WINDOW(HWND hwnd) : WINDOW() { Wrap(hwnd); }

WINDOW::WINDOW(const WINDOW &src) : hWnd(src.hWnd), Id(src.Id), AutoDestroy(FALSE), MessageHook(nullptr) {}

WINDOW::WINDOW(DWORD style, const char *title, int x, int y, int width, int height, HWND parent, int id,
               const char *classname, HCURSOR cursor)
    : WINDOW()
{
    Create(style, title, x, y, width, height, parent, id, classname, cursor);
}

WINDOW::~WINDOW()
{
    if (AutoDestroy && hWnd) {
        STRING text = GetText();
        LogPrintf("WINDOW::~WINDOW auto-destroying %s %d\n", text.Buffer ? text.Buffer : "", Id);
        HWND h = hWnd;
        // The window must not reach this half-destroyed object any more.
        if (GetWindowLongPtrA(h, GWLP_USERDATA) == (LONG_PTR)this)
            SetWindowLongPtrA(h, GWLP_USERDATA, 0);
        DestroyWindow(h);
    }
    hWnd = nullptr;
}

int WINDOW::NextClassNumber() { return ClassCounter; }

BOOL WINDOW::Create(DWORD style, const char *title, int x, int y, int width, int height, HWND parent, int id,
                    const char *classname, HCURSOR cursor)
{
    HMODULE res = ResourceModule();
    char generated[32];
    if (!classname) {
        wsprintfA(generated, "AppWindow%d", ClassCounter++);
        classname = generated;
    }
    WNDCLASSA wc;
    memset(&wc, 0, sizeof(wc));
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = StaticWindowProc;
    wc.cbWndExtra = 4;
    wc.hInstance = res;
    wc.hIcon = WindowIcon(id);
    wc.hCursor = cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = classname;
    RegisterClassA(&wc);  // an existing class is fine

    Id = id;
    AutoDestroy = TRUE;
    // A child's menu parameter is its id; only top-level windows take a menu.
    HMENU menu;
    if (style & WS_CHILD)
        menu = (HMENU)(INT_PTR)id;
    else
        menu = (id > 0 && id < 0x10000) ? LoadMenuA(res, MAKEINTRESOURCEA(id)) : nullptr;
    HWND h = CreateWindowExA(0, classname, title ? title : "", style, x, y, width, height, parent, menu, res, this);
    if (!h && menu && !(style & WS_CHILD))
        DestroyMenu(menu);
    if (!hWnd)
        hWnd = h;
    ARVEX_ASSERTF(this->hWnd, "%s %d", classname, id);
    return hWnd != nullptr;
}

void WINDOW::Wrap(HWND hwnd)
{
    hWnd = hwnd;
    AutoDestroy = FALSE;
    if (!hwnd) {
        Id = -1;
        return;
    }
    Id = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? (int)GetWindowLongA(hwnd, GWL_ID) : 0;
    if (Id == 0) {
        // The answer is written through a pointer: only ask windows of this process.
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid == GetCurrentProcessId()) {
            int id = 0;
            SendMessageA(hwnd, WMU_GETID, (WPARAM)&id, 0);
            Id = id;
        }
    }
}

BOOL WINDOW::Destroy()
{
    BOOL rc = 0;
    if (hWnd)
        rc = DestroyWindow(hWnd);
    hWnd = nullptr;
    return rc;
}

STRING WINDOW::GetText() const
{
    STRING s;
    int len = hWnd ? GetWindowTextLengthA(hWnd) : 0;
    char *txt = (char *)malloc(len + 1);
    if (!ARVEX_ASSERTF(txt, "%d", len + 1) || !txt)
        return s;
    txt[0] = 0;
    if (hWnd)
        GetWindowTextA(hWnd, txt, len + 1);
    s = txt;
    free(txt);
    return s;
}

BOOL WINDOW::SetText(const char *text) { return SetWindowTextA(hWnd, text ? text : ""); }

STRING WINDOW::GetClassName() const
{
    char name[128];
    name[0] = 0;
    if (hWnd)
        ::GetClassNameA(hWnd, name, sizeof(name));
    return STRING(name);
}

RECT WINDOW::GetClientRect() const
{
    RECT r = {0, 0, 0, 0};
    ARVEX_ASSERT(this->hWnd!=HWND_DESKTOP, nullptr);
    if (hWnd)
        ::GetClientRect(hWnd, &r);
    return r;
}

RECT WINDOW::GetRect() const
{
    RECT r = {0, 0, 0, 0};
    if (!hWnd) {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
        return r;
    }
    GetWindowRect(hWnd, &r);
    HWND parent = ::GetParent(hWnd);
    if (parent && parent != GetWindow(hWnd, GW_OWNER))
        MapWindowPoints(HWND_DESKTOP, parent, (POINT *)&r, 2);
    return r;
}

void WINDOW::Move(int x, int y, int width, int height)
{
    if (width == -1 || height == -1) {
        RECT r = GetRect();
        if (width == -1)
            width = r.right - r.left;
        if (height == -1)
            height = r.bottom - r.top;
    }
    MoveWindow(hWnd, x, y, width, height, TRUE);
}

void WINDOW::MoveTo(const RECT &r) { Move(r.left, r.top, r.right - r.left, r.bottom - r.top); }

void WINDOW::Center(HWND reference)
{
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    WINDOW ref(reference && IsWindowVisible(reference) ? reference : nullptr);
    BOOL is_child = ref.hWnd && hWnd && IsChild(hWnd, ref.hWnd);
    ARVEX_ASSERT(!is_child, nullptr);
    RECT rr = ref.GetRect();
    RECT me = GetRect();
    int w = me.right - me.left, h = me.bottom - me.top;
    int x = rr.left + ((rr.right - rr.left) - w) / 2;
    int y = rr.top + ((rr.bottom - rr.top) - h) / 2;
    if (x + w > work.right)
        x = work.right - w;
    if (x < 0)
        x = 0;
    if (y + h > work.bottom)
        y = work.bottom - h;
    if (y < 0)
        y = 0;
    Move(x, y, w, h);
}

WINDOW WINDOW::GetParent() const { return WINDOW(hWnd ? ::GetParent(hWnd) : nullptr); }

WINDOW WINDOW::GetOwner() const { return WINDOW(hWnd ? GetWindow(hWnd, GW_OWNER) : nullptr); }

BOOL WINDOW::Enable(BOOL on) { return EnableWindow(hWnd, on); }

BOOL WINDOW::IsEnabled() const { return IsWindowEnabled(hWnd); }

BOOL WINDOW::Show(int how) { return ShowWindow(hWnd, how); }

BOOL WINDOW::IsVisible() const { return IsWindowVisible(hWnd); }

static BOOL IsButtonOfType(HWND hwnd, const int *types, int n)
{
    char name[16];
    if (!hwnd || !::GetClassNameA(hwnd, name, sizeof(name)) || lstrcmpiA(name, "Button") != 0)
        return FALSE;
    int type = GetWindowLongA(hwnd, GWL_STYLE) & 0x0F;
    for (int i = 0; i < n; i++)
        if (type == types[i])
            return TRUE;
    return FALSE;
}

BOOL WINDOW::IsPushButton(HWND hwnd)
{
    static const int types[] = {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_USERBUTTON};
    return IsButtonOfType(hwnd, types, 3);
}

BOOL WINDOW::IsRadioButton(HWND hwnd)
{
    static const int types[] = {BS_RADIOBUTTON, BS_AUTORADIOBUTTON};
    return IsButtonOfType(hwnd, types, 2);
}

HFONT WINDOW::MakeFont(const char *face, int points, BOOL bold, BOOL italic)
{
    HDC hdc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ARVEX_ASSERT(hdc, nullptr);
    int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc)
        DeleteDC(hdc);
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = -MulDiv(points, dpi, 72);
    lf.lfWeight = bold ? 700 : 400;
    lf.lfItalic = italic ? 1 : 0;
    // The system's own character set: with ANSI_CHARSET a Hungarian "ő" shows as "o".
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        lstrcpynA(lf.lfFaceName, face, 32);
    return CreateFontIndirectA(&lf);
}

LRESULT WINDOW::WindowProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_CREATE:
        if (lparam)
            PostMessageA(hWnd, WMU_INIT, 0, 0);
        return 0;
    case WMU_INIT:
        WindowProc(WM_CREATE, 0, 0);
        return 0;
    case WM_DESTROY:
        MessageHook = nullptr;
        return 1;
    case WM_QUERYENDSESSION:
        return 1;
    case WM_ENDSESSION:
        PostMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_HELP:
        return HelpHandler && HelpHandler(GetFocus(), this) ? 1 : 0;
    case WMU_GETID:
        if (wparam)
            *(int *)wparam = Id;
        return 0;
    default:
        return DefWindowProcA(hWnd, msg, wparam, lparam);
    }
}

LRESULT CALLBACK WINDOW::StaticWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_CREATE && lparam) {
        WINDOW *created = (WINDOW *)((CREATESTRUCTA *)lparam)->lpCreateParams;
        if (created) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)created);
            created->hWnd = hwnd;
        }
    }
    WINDOW *w = (WINDOW *)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    if (!w)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    if (w->MessageHook)
        w->MessageHook(hwnd, msg, wparam, lparam);
    LogHotkeyFilter(msg, wparam, lparam);
    if (msg == WM_DESTROY)
        w->WINDOW::WindowProc(msg, wparam, lparam);
    LRESULT rc = w->WindowProc(msg, wparam, lparam);
    if (msg == WM_NCDESTROY) {
        // The handle is gone; a later destructor must not destroy a reused one.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (w->hWnd == hwnd)
            w->hWnd = nullptr;
    }
    return rc;
}

DIALOG::DIALOG() : Interrupted(FALSE), EndPending(FALSE), EndValue(0) {}

DIALOG::DIALOG(int templ, HWND owner, HMODULE module) : DIALOG() { Create(templ, owner, module); }

DIALOG::~DIALOG()
{
    if (hWnd) {
        HWND h = hWnd;
        if (GetWindowLongPtrA(h, GWLP_USERDATA) == (LONG_PTR)this)
            SetWindowLongPtrA(h, GWLP_USERDATA, 0);
        DestroyWindow(h);
        hWnd = nullptr;
    }
}

BOOL DIALOG::Create(int templ, HWND owner, HMODULE module)
{
    InitControlClasses();
    Id = templ;
    AutoDestroy = FALSE;
    HWND h = CreateDialogParamA(module ? module : ResourceModule(), MAKEINTRESOURCEA(templ), owner,
                                StaticDialogProc, (LPARAM)this);
    if (!hWnd)
        hWnd = h;
    if (!ARVEX_ASSERTF(this->hWnd, "%d", templ) || !hWnd)
        return FALSE;
    Center(owner);
    return TRUE;
}

LRESULT DIALOG::WindowProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    return WINDOW::WindowProc(msg, wparam, lparam);
}

BOOL DIALOG::DialogProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_INITDIALOG:
        if (!lparam)
            return FALSE;
        PostMessageA(hWnd, WMU_INIT, 0, 0);
        return TRUE;
    case WMU_INIT:
        DialogProc(WM_INITDIALOG, 0, 0);
        return FALSE;
    case WM_CLOSE:
        End(2);
        return TRUE;
    case WM_COMMAND: {
        if (HIWORD(wparam) != 0 || !IsPushButton((HWND)lparam))
            return FALSE;
        int id = LOWORD(wparam);
        if (id == 9)
            WindowProc(WM_HELP, 0, 0);
        else
            End(id == IDCANCEL ? 0 : id);
        return TRUE;
    }
    case WM_DESTROY:
        hWnd = nullptr;
        MessageHook = nullptr;
        return FALSE;
    case WMU_GETID:
        if (wparam)
            *(int *)wparam = Id;
        return 0;
    case WMU_END:
        // Dispatched by some other loop (a nested message box): keep it for RunModal.
        EndPending = TRUE;
        EndValue = (int)wparam;
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL DIALOG::End(int value) { return PostMessageA(hWnd, WMU_END, (WPARAM)value, 0); }

int DIALOG::RunModal()
{
    Interrupted = FALSE;
    EndPending = FALSE;
    if (!hWnd)
        return 0;
    HWND dlg = hWnd;
    HWND owner = GetWindow(dlg, GW_OWNER);
    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(dlg, SW_SHOWNORMAL);
    SetForegroundWindow(dlg);

    int result = 0;
    MSG msg;
    for (;;) {
        if (EndPending) {
            result = EndValue;
            break;
        }
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // Ends as a cancel; the quit goes on to the loop outside.
            if (got == 0)
                PostQuitMessage((int)msg.wParam);
            else
                LogPrintf("DIALOG::RunModal GetMessage failed %lu\n", GetLastError());
            Interrupted = TRUE;
            result = 0;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) {
            SendMessageA(dlg, msg.message, msg.wParam, msg.lParam);
            continue;
        }
        if (msg.message != WMU_END && IsWindow(dlg) && IsDialogMessageA(dlg, &msg))
            continue;
        if (msg.message == WMU_END && msg.hwnd == dlg) {
            result = (int)msg.wParam;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (!IsWindow(dlg)) {
            // Destroyed from inside (DestroyWindow in a handler): nothing left to wait for.
            Interrupted = TRUE;
            result = 0;
            break;
        }
    }
    EndPending = FALSE;
    if (owner)
        EnableWindow(owner, TRUE);
    if (IsWindow(dlg))
        ShowWindow(dlg, SW_HIDE);
    return result;
}

INT_PTR CALLBACK DIALOG::StaticDialogProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_INITDIALOG && lparam) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)lparam);
        ((DIALOG *)lparam)->hWnd = hwnd;
    }
    DIALOG *d = (DIALOG *)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    if (!d)
        return FALSE;
    LRESULT hooked = 0;
    if (d->MessageHook)
        hooked = d->MessageHook(hwnd, msg, wparam, lparam);
    LogHotkeyFilter(msg, wparam, lparam);
    if (msg == WM_DESTROY)
        d->DIALOG::DialogProc(msg, wparam, lparam);
    INT_PTR rc = hooked ? (INT_PTR)hooked : (INT_PTR)d->DialogProc(msg, wparam, lparam);
    if (msg == WM_NCDESTROY)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    return rc;
}
