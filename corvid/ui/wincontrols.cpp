#include "corvid/ui/wincontrols.h"

#include <commctrl.h>
#include <cstdlib>

#include "corvid/base/arvex.h"

static const char *Text(const char *p) { return p ? p : ""; }

CONTROL::CONTROL(const char *classname, DWORD style, const char *text, int x, int y, int width, int height,
                 HWND parent, int id, DWORD exstyle)
{
    InitControlClasses();
    LogPrintf("CONTROL::CONTROL %08x, %d, %s, %s, %x, %x\n", (unsigned)(UINT_PTR)parent, id,
              Text(classname), Text(text), (unsigned)style, (unsigned)exstyle);
    LogPrintf("CONTROL::CONTROL %d\n", IsWindow(parent) ? 1 : 0);
    // The menu parameter of a child is its id: GetDlgItem and notifications need it.
    hWnd = CreateWindowExA(exstyle, classname, text ? text : "", style | WS_CHILD, x, y, width, height, parent,
                           (HMENU)(INT_PTR)id, nullptr, nullptr);
    ARVEX_ASSERTF(this->hWnd, "%s %d", Text(classname), id);
    Id = id;
    AutoDestroy = TRUE;
}

CONTROL::CONTROL(HWND parent, int id) : WINDOW(id == -1 ? parent : GetDlgItem(parent, id)) {}

LRESULT CONTROL::SetCheck(int state)
{
    LRESULT rc = SendMessageA(hWnd, BM_SETCHECK, (WPARAM)state, 0);
    if (hWnd)
        SendMessageA(::GetParent(hWnd), WM_COMMAND, MAKEWPARAM(Id, 0), (LPARAM)hWnd);
    return rc;
}

int CONTROL::GetCheck() const { return (int)SendMessageA(hWnd, BM_GETCHECK, 0, 0); }

LRESULT CONTROL::SetPos(int value) { return SendMessageA(hWnd, UDM_SETPOS, 0, MAKELPARAM(value & 0xFFFF, 0)); }

int CONTROL::GetPos() const { return (short)LOWORD(SendMessageA(hWnd, UDM_GETPOS, 0, 0)); }

void CONTROL::SetRange(int lwr, int upr)
{
    ARVEX_ASSERTF(upr<=32767, "%d", upr);
    ARVEX_ASSERTF(lwr>=-32767, "%d", lwr);
    int digits = 1;
    for (int v = upr < 0 ? -upr : upr; v >= 10; v /= 10)
        digits++;
    HWND buddy = (HWND)SendMessageA(hWnd, UDM_GETBUDDY, 0, 0);
    if (buddy)
        SendMessageA(buddy, EM_LIMITTEXT, (WPARAM)digits, 0);
    SendMessageA(hWnd, UDM_SETRANGE, 0, MAKELPARAM(upr & 0xFFFF, lwr & 0xFFFF));
}

LISTCONTROL::LISTCONTROL(HWND parent, int id) : CONTROL(parent, id)
{
    char name[32];
    IsListBox = hWnd && ::GetClassNameA(hWnd, name, sizeof(name)) && lstrcmpiA(name, "Listbox") == 0;
}

BOOL LISTCONTROL::IsMultiple() const
{
    return IsListBox && (GetWindowLongA(hWnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}

LRESULT LISTCONTROL::ResetContent() { return SendMessageA(hWnd, IsListBox ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0); }

int LISTCONTROL::InsertString(const char *text, int index)
{
    return (int)SendMessageA(hWnd, IsListBox ? LB_INSERTSTRING : CB_INSERTSTRING, (WPARAM)index,
                             (LPARAM)(text ? text : ""));
}

int LISTCONTROL::AddString(const char *text)
{
    return (int)SendMessageA(hWnd, IsListBox ? LB_ADDSTRING : CB_ADDSTRING, 0, (LPARAM)(text ? text : ""));
}

int LISTCONTROL::GetCount() const { return (int)SendMessageA(hWnd, IsListBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0); }

STRING LISTCONTROL::GetItemText(int index) const
{
    STRING s("");
    if (index == -1)
        index = GetSelection(0);
    if (index < 0 || !hWnd)
        return s;
    int len = (int)SendMessageA(hWnd, IsListBox ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, (WPARAM)index, 0);
    if (len < 0)
        return s;
    char *txt = (char *)malloc(len + 1);
    if (!ARVEX_ASSERTF(txt, "%d", len + 1) || !txt)
        return s;
    txt[0] = 0;
    if (SendMessageA(hWnd, IsListBox ? LB_GETTEXT : CB_GETLBTEXT, (WPARAM)index, (LPARAM)txt) >= 0)
        txt[len] = 0;
    s = txt;
    free(txt);
    return s;
}

int LISTCONTROL::GetSelection(int n) const
{
    if (IsMultiple()) {
        int items[256];
        int count = (int)SendMessageA(hWnd, LB_GETSELITEMS, 256, (LPARAM)items);
        return (n >= 0 && n < count) ? items[n] : -1;
    }
    if (n != 0)
        return -1;
    int sel = (int)SendMessageA(hWnd, IsListBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    return sel < 0 ? -1 : sel;
}

int LISTCONTROL::FindString(const char *text) const
{
    int i = (int)SendMessageA(hWnd, IsListBox ? LB_FINDSTRING : CB_FINDSTRING, (WPARAM)-1,
                              (LPARAM)(text ? text : ""));
    return i < 0 ? -1 : i;
}

LRESULT LISTCONTROL::SetSelection(int index, BOOL on)
{
    LRESULT rc;
    if (IsMultiple())
        rc = SendMessageA(hWnd, LB_SETSEL, (WPARAM)(on ? TRUE : FALSE), (LPARAM)index);
    else
        rc = SendMessageA(hWnd, IsListBox ? LB_SETCURSEL : CB_SETCURSEL, (WPARAM)(on ? index : -1), 0);
    if (hWnd)
        SendMessageA(::GetParent(hWnd), WM_COMMAND, MAKEWPARAM(Id, 1), (LPARAM)hWnd);
    return rc;
}

PROGRESS::PROGRESS(HWND parent, int id) : CONTROL(PROGRESS_CLASSA, WS_VISIBLE, "", 0, 0, 10, 10, parent, id, 0)
{
    SendMessageA(hWnd, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

namespace {

// The stand-in's place in parent's client co-ordinates into place, the stand-in destroyed.
HWND TakeStandIn(HWND parent, int id, RECT &place)
{
    HWND standin = GetDlgItem(parent, id);
    if (standin) {
        GetWindowRect(standin, &place);
        MapWindowPoints(nullptr, parent, (POINT *)&place, 2);
        DestroyWindow(standin);
    }
    return parent;
}

}  // namespace

PROGRESS::PROGRESS(HWND parent, int id, RECT fallback) : PROGRESS(TakeStandIn(parent, id, fallback), id)
{
    Move(fallback.left, fallback.top, fallback.right - fallback.left, fallback.bottom - fallback.top);
}

LRESULT PROGRESS::SetPos(int value) { return SendMessageA(hWnd, PBM_SETPOS, (WPARAM)value, 0); }
