// Data-bound dialogs: each binding ties one control to one STRING kept elsewhere, and
// dependency rules enable, disable, show or hide controls from other controls' state.
// All values are text; numbers and choices are decimal text.
#pragma once

#include <cstdint>

#include "corvid/ui/windows.h"

class DYNARRAY;

#ifndef ARRAYMAX
#define ARRAYMAX(a) ((int)(sizeof(a) / sizeof((a)[0])))
#endif

#define PUSHBINDING_MAGIC 0x50555348

// Dependency rule word: rule number in the low 12 bits, hide instead of disable in bit 16.
#define DEPEND_RULEMASK 0xFFF
#define DEPEND_HIDE 0x10000

// Rules; "true" disables (or hides) the dependent control.
enum DEPENDRULE {
    DEPEND_EDIT_NOTEMPTY = 0,   // edit: text not empty
    DEPEND_EDIT_EMPTY = 1,      // edit: text empty
    DEPEND_EDIT_EQUAL = 2,      // edit: equals the comparison text (any case)
    DEPEND_EDIT_DIFFERS = 3,    // edit: differs from it
    DEPEND_EDIT_EXISTS = 4,     // edit: names an existing file or directory
    DEPEND_EDIT_MISSING = 5,    // edit: nothing of that name exists
    DEPEND_EDIT_ISDIR = 6,      // edit: names an existing directory
    DEPEND_EDIT_NOTDIR = 7,     // edit: does not
    DEPEND_CHECKED = 0,         // check box / radio button checked
    DEPEND_UNCHECKED = 1,       // not checked
    DEPEND_LIST_EQUAL = 2,      // list/combo: selected text equals the comparison text
    DEPEND_LIST_DIFFERS = 3,    // it differs
};

// Base of all bindings: the control id and the bound STRING (not owned).
class BINDING {
public:
    int Id;
    STRING *Value;
    unsigned Magic;  // PUSHBINDING_MAGIC only in a PUSHBINDING

    BINDING(int id, STRING *value);
    virtual void ToControl(HWND dialog) = 0;
    virtual void FromControl(HWND dialog) = 0;
    virtual ~BINDING();
    BINDING(const BINDING &) = delete;
    BINDING &operator=(const BINDING &) = delete;

    // Runs the push action when this is a PUSHBINDING (checked by Magic).
    void Push();
};

class EDITBINDING : public BINDING {
public:
    int MaxLength;
    EDITBINDING(int id, STRING *value, int maxlength);
    void ToControl(HWND dialog) override;
    void FromControl(HWND dialog) override;
};

// An edit with an up-down control made on first use (id from 65000 up).
class SPINBINDING : public BINDING {
public:
    int Lower, Upper;
    HWND hSpin;
    SPINBINDING(int id, STRING *value, int lower, int upper);
    ~SPINBINDING() override;
    void ToControl(HWND dialog) override;
    void FromControl(HWND dialog) override;
};

// One radio button (or check box) of a group bound to one STRING.
class RADIOBINDING : public BINDING {
public:
    int OwnValue;
    RADIOBINDING(int id, STRING *value, int ownvalue);
    void ToControl(HWND dialog) override;
    void FromControl(HWND dialog) override;
};

// List box or combo box; Items (not owned) fills it when set.
class LISTBINDING : public BINDING {
public:
    DYNARRAY *Items;
    LISTBINDING(int id, STRING *value);
    void SetItems(DYNARRAY *items) { Items = items; }
    void ToControl(HWND dialog) override;
    void FromControl(HWND dialog) override;
};

// Push button action: (user data, dialog window, working copy) -> new working copy.
typedef STRING (*PUSHACTION)(intptr_t userdata, HWND dialog, STRING value);

class PUSHBINDING : public BINDING {
public:
    PUSHACTION Action;
    intptr_t UserData;
    HWND hDialog;
    STRING Work;
    PUSHBINDING(int id, STRING *value, PUSHACTION action, intptr_t userdata);
    void ToControl(HWND dialog) override;
    void FromControl(HWND dialog) override;
};

struct DEPENDENCY {
    HWND hDependent;   // window holding the dependent control; null: this dialog
    int DependentId;
    HWND hSource;      // window holding the source control; null: this dialog
    int SourceId;
    unsigned Rule;
    STRING Compare;
};

#define DATADIALOG_MAX 64

class DATADIALOG : public DIALOG {
public:
    BINDING *Bindings[DATADIALOG_MAX];
    int Howmany;
    int Max;
    DEPENDENCY DisableItems[DATADIALOG_MAX];
    int DisableItemCount;
    BOOL Store;

    DATADIALOG(int templ, HWND owner, HMODULE module = nullptr);
    ~DATADIALOG() override;

    BOOL DialogProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    virtual void ToControls();
    virtual void FromControls();
    virtual void Discard();

    // The dialog owns the binding from now on. Returns the new count.
    int AddBinding(BINDING *binding);
    // Both controls in this dialog. Returns the new count.
    int AddDependency(int dependent, int source, unsigned rule, const char *compare = nullptr);
    // Controls of other windows (null: this dialog).
    int AddDependency(HWND dependentwnd, int dependent, HWND sourcewnd, int source, unsigned rule,
                      const char *compare = nullptr);

    // Re-evaluates the entries that a command from control id (window ctl) touches.
    void UpdateDependencies(int id, HWND ctl);
    // TRUE when the entry's rule holds (its dependent is to be disabled or hidden).
    BOOL EvaluateRule(int entry);

protected:
    BINDING *FindBinding(int id);
    void ApplyDependency(int entry, BOOL on);
};

// Transfers values itself: into the controls before the loop, back after it unless
// cancelled (Escape / IDCANCEL gives 0 and leaves every bound value as it was).
class MODALDATADIALOG : public DATADIALOG {
public:
    MODALDATADIALOG(int templ, HWND owner, HMODULE module = nullptr);
    BOOL DialogProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    int RunModal() override;
};
