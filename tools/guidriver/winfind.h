// Finding another process's top-level windows and controls, and reading them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What a command's window must match; empty fields match anything.
struct WindowMatch {
    std::wstring cls;       // exact class name, case-insensitive
    std::wstring title;     // exact caption
    std::wstring titleHas;  // caption contains this
    std::wstring exe;       // image name of the owning process, e.g. guidemo.exe
    DWORD pid = 0;          // owning process id
    DWORD parentPid = 0;    // id of the process that started the owning process
    bool any() const
    {
        return !cls.empty() || !title.empty() || !titleHas.empty() || !exe.empty() || pid || parentPid;
    }
    std::wstring describe() const;
};

// What a command's control must match inside its window; empty matches the window itself.
struct ControlMatch {
    bool hasId = false;
    int id = 0;
    std::wstring cls;
    std::wstring text;  // exact text, with or without the '&' of mnemonics
    bool any() const { return hasId || !cls.empty() || !text.empty(); }
    std::wstring describe() const;
};

// Bounds every cross-process send, so a hung target cannot hang the driver.
extern DWORD g_sendTimeout;
// The desktop whose windows are searched and operated (0: the one the driver started on).
extern HDESK g_desktop;

std::wstring ClassOf(HWND hwnd);
std::wstring CaptionOf(HWND hwnd);            // the caption stored by the system, no message
bool ReadText(HWND hwnd, std::wstring& text);  // WM_GETTEXT, for controls of any process
std::wstring ExeOfProcess(DWORD pid);
DWORD ParentOfProcess(DWORD pid);  // 0 when unknown

// Visible top-level windows matching want, in Z order (all of them with hidden).
std::vector<HWND> FindWindows(const WindowMatch& want, bool hidden = false);
// Descendant controls of parent matching want, in creation order.
std::vector<HWND> FindControls(HWND parent, const ControlMatch& want);

std::wstring StripMnemonic(const std::wstring& s);
bool EqualNoCase(const std::wstring& a, const std::wstring& b);
