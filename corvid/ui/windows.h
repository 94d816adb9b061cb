// WINDOW and DIALOG: objects that own or borrow one window handle and receive its
// messages through a virtual procedure. The object pointer lives in the window's
// user-data slot. Templates, menus and icons come from App.hResource by default.
#pragma once

#include <windows.h>

#include "corvid/base/strings.h"

// Posted to a dialog by End; wParam is the value RunModal returns.
#define WMU_END 1089
// Posted to itself after creation; becomes a second WM_CREATE / WM_INITDIALOG with lParam 0.
#define WMU_INIT 1090
// Sent to learn a window's Id; wParam points to the int that receives it.
#define WMU_GETID 1091

typedef LRESULT (*MESSAGEHOOK)(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

class WINDOW;
// Answers WM_HELP for window (focus: the focused control); TRUE when help was handled.
typedef BOOL (*HELPHANDLER)(HWND focus, WINDOW *window);

// Registers the common control classes once (progress bar, up-down).
void InitControlClasses();

// The module dialogs, menus and icons come from: App.hResource, else the program.
HMODULE ResourceModule();

class WINDOW {
public:
    HWND hWnd;
    int Id;
    BOOL AutoDestroy;
    MESSAGEHOOK MessageHook;

    // An empty wrapper (no window, Id -1).
    WINDOW();
    // Wraps an existing window; it is not destroyed with the object.
    explicit WINDOW(HWND hwnd);
    // Creates a window of a registered class ("AppWindow%d" when classname is null).
    WINDOW(DWORD style, const char *title, int x, int y, int width, int height, HWND parent, int id,
           const char *classname = nullptr, HCURSOR cursor = nullptr);
    // A copy is another wrapper of the same handle and never destroys it.
    WINDOW(const WINDOW &src);
    WINDOW &operator=(const WINDOW &) = delete;
    virtual ~WINDOW();

    virtual LRESULT WindowProc(UINT msg, WPARAM wparam, LPARAM lparam);

    // Two-phase creation for derived classes; same arguments as the creating constructor.
    BOOL Create(DWORD style, const char *title, int x, int y, int width, int height, HWND parent, int id,
                const char *classname = nullptr, HCURSOR cursor = nullptr);
    void Wrap(HWND hwnd);
    BOOL Destroy();

    HWND Hwnd() const { return hWnd; }
    operator HWND() const { return hWnd; }

    STRING GetText() const;
    BOOL SetText(const char *text);
    STRING GetClassName() const;
    RECT GetClientRect() const;
    RECT GetRect() const;
    void Move(int x, int y, int width, int height);
    void MoveTo(const RECT &r);
    void Center(HWND reference);
    WINDOW GetParent() const;
    WINDOW GetOwner() const;
    BOOL Enable(BOOL on);
    BOOL IsEnabled() const;
    BOOL Show(int how);
    BOOL IsVisible() const;

    static BOOL IsPushButton(HWND hwnd);
    static BOOL IsRadioButton(HWND hwnd);
    static HFONT MakeFont(const char *face, int points, BOOL bold, BOOL italic);

    // What WM_HELP calls; the help module sets it when a help file is named, and
    // until then WM_HELP answers 0.
    static HELPHANDLER HelpHandler;

    // The class name the next window without one gets; counts per generated name.
    static int NextClassNumber();

    static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
};

class DIALOG : public WINDOW {
public:
    // Set when a quit message or a queue error ended RunModal (it then returned 0).
    BOOL Interrupted;

    DIALOG();
    // Creates the dialog modeless from template number templ and centres it on owner.
    DIALOG(int templ, HWND owner, HMODULE module = nullptr);
    ~DIALOG() override;

    LRESULT WindowProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    virtual BOOL DialogProc(UINT msg, WPARAM wparam, LPARAM lparam);
    // Shows the dialog, runs the loop until End; the dialog is hidden, not destroyed.
    virtual int RunModal();
    virtual BOOL End(int value);

    BOOL Create(int templ, HWND owner, HMODULE module = nullptr);

    static INT_PTR CALLBACK StaticDialogProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

private:
    // An end request that reached the dialog while another loop was running.
    BOOL EndPending;
    int EndValue;
};
