#include "corvid/ui/datadialogs.h"

#include <commctrl.h>
#include <cstdlib>

#include "corvid/base/arvex.h"
#include "corvid/base/dynarray.h"
#include "corvid/base/lock.h"
#include "corvid/base/paths.h"
#include "corvid/ui/wincontrols.h"

static const char *Text(const STRING *s) { return (s && s->Buffer) ? s->Buffer : ""; }

static int Number(const STRING *s) { return atoi(Text(s)); }

BINDING::BINDING(int id, STRING *value) : Id(id), Value(value), Magic(0) {}

BINDING::~BINDING() {}

void BINDING::Push()
{
    if (!ARVEX_ASSERTF(this->Magic==0x50555348, "%d", Id) || Magic != PUSHBINDING_MAGIC)
        return;
    PUSHBINDING *p = static_cast<PUSHBINDING *>(this);
    if (p->Action)
        p->Work = p->Action(p->UserData, p->hDialog, STRING(p->Work));
}

EDITBINDING::EDITBINDING(int id, STRING *value, int maxlength) : BINDING(id, value), MaxLength(maxlength) {}

void EDITBINDING::ToControl(HWND dialog)
{
    CONTROL e(dialog, Id);
    if (!ARVEX_ASSERTF(e.Hwnd(), "%d", Id) || !e.Hwnd())
        return;
    SetWindowLongA(e, GWL_STYLE, GetWindowLongA(e, GWL_STYLE) | ES_AUTOHSCROLL);
    SendMessageA(e, EM_LIMITTEXT, (WPARAM)MaxLength, 0);
    e.SetText(Text(Value));
    SendMessageA(e, EM_SETSEL, 0, -1);
}

void EDITBINDING::FromControl(HWND dialog)
{
    CONTROL e(dialog, Id);
    if (!ARVEX_ASSERTF(e.Hwnd(), "%d", Id) || !e.Hwnd())
        return;
    if (Value)
        *Value = e.GetText();
}

SPINBINDING::SPINBINDING(int id, STRING *value, int lower, int upper)
    : BINDING(id, value), Lower(lower), Upper(upper), hSpin(nullptr)
{
}

SPINBINDING::~SPINBINDING()
{
    if (hSpin && IsWindow(hSpin)) {
        SendMessageA(hSpin, UDM_SETBUDDY, 0, 0);
        DestroyWindow(hSpin);
    }
    hSpin = nullptr;
}

void SPINBINDING::ToControl(HWND dialog)
{
    CONTROL e(dialog, Id);
    if (!ARVEX_ASSERTF(e.Hwnd(), "%d", Id) || !e.Hwnd())
        return;
    if (!hSpin || !IsWindow(hSpin)) {
        InitControlClasses();
        int IdSpin = 65000;
        while (IdSpin < 65500 && GetDlgItem(dialog, IdSpin))
            IdSpin++;
        if (!ARVEX_ASSERTF(IdSpin<65500, "%d", Id))
            return;
        if (IdSpin >= 65500)
            return;
        // Made without auto-buddy: that would first take whichever control precedes
        // the new one and resize it; the edit is made the buddy explicitly below.
        hSpin = CreateWindowExA(0, UPDOWN_CLASSA, "",
                                WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 0,
                                0, dialog, (HMENU)(INT_PTR)IdSpin, (HINSTANCE)GetWindowLongPtrA(dialog, GWLP_HINSTANCE),
                                nullptr);
        if (!hSpin)
            return;
        SendMessageA(hSpin, UDM_SETBUDDY, (WPARAM)e.Hwnd(), 0);
        SetWindowLongA(e, GWL_STYLE, GetWindowLongA(e, GWL_STYLE) | ES_NUMBER);
    }
    CONTROL spin(hSpin, -1);
    spin.SetRange(Lower, Upper);
    spin.SetPos(Number(Value));
}

void SPINBINDING::FromControl(HWND dialog)
{
    if (!hSpin || !Value)
        return;
    CONTROL spin(hSpin, -1);
    Value->Format("%d", spin.GetPos());
}

RADIOBINDING::RADIOBINDING(int id, STRING *value, int ownvalue) : BINDING(id, value), OwnValue(ownvalue) {}

void RADIOBINDING::ToControl(HWND dialog)
{
    CONTROL radio(dialog, Id);
    if (!ARVEX_ASSERTF(radio.Hwnd(), "%d", Id) || !radio.Hwnd())
        return;
    radio.SetCheck(Number(Value) == OwnValue ? BST_CHECKED : BST_UNCHECKED);
}

void RADIOBINDING::FromControl(HWND dialog)
{
    CONTROL radio(dialog, Id);
    if (!ARVEX_ASSERTF(radio.Hwnd(), "%d", Id) || !radio.Hwnd())
        return;
    if (Value && radio.GetCheck() == BST_CHECKED)
        Value->Format("%d", OwnValue);
}

LISTBINDING::LISTBINDING(int id, STRING *value) : BINDING(id, value), Items(nullptr) {}

void LISTBINDING::ToControl(HWND dialog)
{
    LISTCONTROL lb(dialog, Id);
    if (!ARVEX_ASSERTF(lb.Hwnd(), "%d", Id) || !lb.Hwnd())
        return;
    const char *value = Text(Value);
    BOOL selected = FALSE;
    if (Items) {
        lb.ResetContent();
        CRITSECTLOCK hold(Items->pLock);
        int n = Items->Count();
        for (int i = 0; i < n; i++)
            lb.AddString(Text(Items->Get(i)));
        for (int i = 0; i < n; i++) {
            if (lstrcmpiA(Text(Items->Get(i)), value) == 0) {
                lb.SetSelection(i, TRUE);
                selected = TRUE;
            }
        }
    } else {
        int i = lb.FindString(value);
        if (i >= 0) {
            lb.SetSelection(i, TRUE);
            selected = TRUE;
        }
    }
    if (!selected)
        lb.SetSelection(-1, FALSE);
}

void LISTBINDING::FromControl(HWND dialog)
{
    LISTCONTROL lb(dialog, Id);
    if (!ARVEX_ASSERTF(lb.Hwnd(), "%d", Id) || !lb.Hwnd())
        return;
    if (Value)
        *Value = lb.GetItemText(-1);
}

PUSHBINDING::PUSHBINDING(int id, STRING *value, PUSHACTION action, intptr_t userdata)
    : BINDING(id, value), Action(action), UserData(userdata), hDialog(nullptr)
{
    Magic = PUSHBINDING_MAGIC;
}

void PUSHBINDING::ToControl(HWND dialog)
{
    hDialog = dialog;
    if (Value)
        Work = *Value;
}

void PUSHBINDING::FromControl(HWND dialog)
{
    if (Value)
        *Value = Work;
}

DATADIALOG::DATADIALOG(int templ, HWND owner, HMODULE module)
    : DIALOG(), Howmany(0), Max(DATADIALOG_MAX), DisableItemCount(0), Store(TRUE)
{
    for (int i = 0; i < DATADIALOG_MAX; i++) {
        Bindings[i] = nullptr;
        DisableItems[i].hDependent = nullptr;
        DisableItems[i].DependentId = 0;
        DisableItems[i].hSource = nullptr;
        DisableItems[i].SourceId = 0;
        DisableItems[i].Rule = 0;
    }
    Create(templ, owner, module);
}

DATADIALOG::~DATADIALOG()
{
    while (Howmany > 0) {
        Howmany--;
        delete Bindings[Howmany];
        Bindings[Howmany] = nullptr;
    }
}

int DATADIALOG::AddBinding(BINDING *binding)
{
    if (!ARVEX_ASSERTF(this->Howmany < this->Max, "%d", binding ? binding->Id : -1) || Howmany >= Max) {
        delete binding;
        return Howmany;
    }
    Bindings[Howmany++] = binding;
    return Howmany;
}

int DATADIALOG::AddDependency(int dependent, int source, unsigned rule, const char *compare)
{
    return AddDependency(nullptr, dependent, nullptr, source, rule, compare);
}

int DATADIALOG::AddDependency(HWND dependentwnd, int dependent, HWND sourcewnd, int source, unsigned rule,
                              const char *compare)
{
    if (!ARVEX_ASSERTF(this->DisableItemCount<ARRAYMAX(this->DisableItems), "%d %d", dependent, source) ||
        DisableItemCount >= DATADIALOG_MAX)
        return DisableItemCount;
    DEPENDENCY &d = DisableItems[DisableItemCount++];
    d.hDependent = dependentwnd;
    d.DependentId = dependent;
    d.hSource = sourcewnd;
    d.SourceId = source;
    d.Rule = rule;
    d.Compare = compare;
    return DisableItemCount;
}

void DATADIALOG::ToControls()
{
    for (int i = 0; i < Howmany; i++)
        Bindings[i]->ToControl(hWnd);
}

void DATADIALOG::FromControls()
{
    if (!Store)
        return;
    for (int i = 0; i < Howmany; i++)
        Bindings[i]->FromControl(hWnd);
}

void DATADIALOG::Discard() { Store = FALSE; }

BINDING *DATADIALOG::FindBinding(int id)
{
    for (int i = 0; i < Howmany; i++)
        if (Bindings[i]->Id == id)
            return Bindings[i];
    return nullptr;
}

BOOL DATADIALOG::EvaluateRule(int entry)
{
    DEPENDENCY &d = DisableItems[entry];
    CONTROL cdepend(d.hSource ? d.hSource : hWnd, d.SourceId);
    if (!ARVEX_ASSERTF((HWND)cdepend, "%d", d.SourceId) || !cdepend.Hwnd())
        return FALSE;
    int rule = (int)(d.Rule & DEPEND_RULEMASK);
    STRING cls = cdepend.GetClassName();
    const char *name = Text(&cls);
    if (lstrcmpiA(name, "Edit") == 0) {
        STRING text = cdepend.GetText();
        const char *t = Text(&text);
        switch (rule) {
        case 0: return *t != 0;
        case 1: return *t == 0;
        case 2: return lstrcmpiA(t, Text(&d.Compare)) == 0;
        case 3: return lstrcmpiA(t, Text(&d.Compare)) != 0;
        case 4: return PATHS::Exists(t);
        case 5: return !PATHS::Exists(t);
        case 6: return PATHS::IsDirectory(t);
        case 7: return !PATHS::IsDirectory(t);
        }
    } else if (lstrcmpiA(name, "Button") == 0) {
        if (IsPushButton(cdepend))
            return FALSE;
        switch (rule) {
        case 0: return cdepend.GetCheck() == BST_CHECKED;
        case 1: return cdepend.GetCheck() != BST_CHECKED;
        }
    } else if (lstrcmpiA(name, "ListBox") == 0 || lstrcmpiA(name, "ComboBox") == 0) {
        LISTCONTROL list(cdepend, -1);
        STRING sel = list.GetItemText(-1);
        switch (rule) {
        case 2: return lstrcmpiA(Text(&sel), Text(&d.Compare)) == 0;
        case 3: return lstrcmpiA(Text(&sel), Text(&d.Compare)) != 0;
        }
    } else {
        return FALSE;
    }
    ARVEX_ASSERTF(FALSE, "%s rule %d", name, rule);
    return FALSE;
}

void DATADIALOG::ApplyDependency(int entry, BOOL on)
{
    DEPENDENCY &d = DisableItems[entry];
    HWND ctl = GetDlgItem(d.hDependent ? d.hDependent : hWnd, d.DependentId);
    if (!ctl)
        return;
    if ((GetWindowLongA(ctl, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) || (d.Rule & DEPEND_HIDE))
        ShowWindow(ctl, on ? SW_HIDE : SW_SHOW);
    else
        EnableWindow(ctl, !on);
}

void DATADIALOG::UpdateDependencies(int id, HWND ctl)
{
    BOOL fromradio = IsRadioButton(ctl);
    for (int i = 0; i < DisableItemCount; i++) {
        DEPENDENCY &d = DisableItems[i];
        HWND srcwnd = d.hSource ? d.hSource : hWnd;
        BOOL match = srcwnd == hWnd && d.SourceId == id;
        if (!match && fromradio)
            match = IsRadioButton(GetDlgItem(srcwnd, d.SourceId));
        if (!match)
            continue;
        BOOL on = EvaluateRule(i);
        HWND depwnd = d.hDependent ? d.hDependent : hWnd;
        // A control stays disabled while any of its conditions holds.
        for (int j = 0; !on && j < DisableItemCount; j++) {
            DEPENDENCY &o = DisableItems[j];
            if (j != i && o.DependentId == d.DependentId && (o.hDependent ? o.hDependent : hWnd) == depwnd)
                on = EvaluateRule(j);
        }
        ApplyDependency(i, on);
    }
}

BOOL DATADIALOG::DialogProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg != WM_COMMAND)
        return DIALOG::DialogProc(msg, wparam, lparam);
    int notification = HIWORD(wparam);
    int id = LOWORD(wparam);
    HWND ctl = (HWND)lparam;
    if (notification != 0 && notification != EN_CHANGE && notification != LBN_SELCHANGE)
        return DIALOG::DialogProc(msg, wparam, lparam);
    if (notification == 0 && IsPushButton(ctl)) {
        BINDING *b = id != 9 ? FindBinding(id) : nullptr;
        if (b) {
            b->Push();
            return TRUE;
        }
        return DIALOG::DialogProc(msg, wparam, lparam);
    }
    UpdateDependencies(id, ctl);
    return DIALOG::DialogProc(msg, wparam, lparam);
}

MODALDATADIALOG::MODALDATADIALOG(int templ, HWND owner, HMODULE module) : DATADIALOG(templ, owner, module) {}

BOOL MODALDATADIALOG::DialogProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_COMMAND && HIWORD(wparam) == 0 && LOWORD(wparam) == IDCANCEL && IsPushButton((HWND)lparam))
        Discard();
    return DATADIALOG::DialogProc(msg, wparam, lparam);
}

int MODALDATADIALOG::RunModal()
{
    Store = TRUE;
    ToControls();
    int rc = DIALOG::RunModal();
    // Interrupted by a quit message: as good as cancelled.
    if (Interrupted)
        Discard();
    FromControls();
    return rc;
}
