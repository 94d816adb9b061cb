// Child controls with typed operations: buttons, list and combo boxes, up-down
// controls and progress bars.
#pragma once

#include "corvid/ui/windows.h"

class CONTROL : public WINDOW {
public:
    CONTROL() = default;
    // Creates a child window of a system class (WS_CHILD is added to style).
    CONTROL(const char *classname, DWORD style, const char *text, int x, int y, int width, int height,
            HWND parent, int id, DWORD exstyle = 0);
    // Wraps the dialog item id of parent; id -1 wraps parent itself.
    CONTROL(HWND parent, int id);

    // Buttons: SetCheck notifies the parent as if the button had been clicked.
    LRESULT SetCheck(int state);
    int GetCheck() const;

    // Up-down controls.
    LRESULT SetPos(int value);
    int GetPos() const;
    void SetRange(int lwr, int upr);
};

// List box (IsListBox) or combo box; every operation picks the matching messages.
class LISTCONTROL : public CONTROL {
public:
    BOOL IsListBox;

    LISTCONTROL(HWND parent, int id);

    LRESULT ResetContent();
    int InsertString(const char *text, int index);
    int AddString(const char *text);
    int GetCount() const;
    // Index -1: the first selected item. Empty when there is none.
    STRING GetItemText(int index) const;
    // The n-th selected index of a multiple-selection list, else the selection for n 0; -1 for none.
    int GetSelection(int n) const;
    // First item beginning with text (any case), or -1.
    int FindString(const char *text) const;
    // Selects (or clears) and notifies the parent with a selection change.
    LRESULT SetSelection(int index, BOOL on);

private:
    BOOL IsMultiple() const;
};

class PROGRESS : public CONTROL {
public:
    // A visible 10x10 progress bar at (0, 0), range 0 to 100.
    PROGRESS(HWND parent, int id);
    // The same bar in place of the dialog's stand-in control of that id, which it
    // destroys: the stand-in's place and size, fallback's where the dialog has none.
    PROGRESS(HWND parent, int id, RECT fallback);
    LRESULT SetPos(int value);
};
