// Message boxes, program start, file dialog and the push-button actions.
#include "corvid/ui/winmisc.h"

#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>
#include <shellapi.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "corvid/frame/app.h"
#include "corvid/base/arvex.h"
#include "corvid/base/paths.h"
#include "corvid/os/osys.h"
#include "corvid/os/registry.h"
#include "corvid/ui/windows.h"

static HMODULE TextModule()
{
    return App.hResource ? (HMODULE)App.hResource : GetModuleHandleA(nullptr);
}

static int ShowBox(HWND owner, const char *caption, const char *text, UINT type)
{
    STRING title;
    if (!caption) {
        title = OSYS::GetStringFromResource(10001, TextModule());
        caption = title.Buffer;
    }
    return MessageBoxA(owner, text ? text : "", caption, type | MB_SETFOREGROUND);
}

void InfoBox(HWND owner, const char *caption, const char *text)
{
    ShowBox(owner, caption, text, MB_OK | MB_ICONINFORMATION);
}

void ErrorBox(HWND owner, const char *caption, const char *text)
{
    ShowBox(owner, caption, text, MB_OK | MB_ICONERROR);
}

BOOL AskYesNo(HWND owner, const char *caption, const char *text)
{
    return ShowBox(owner, caption, text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

STRING WINMISC::ProgramCommandLine(const char *path, const char *args)
{
    STRING cmd;
    if (args && *args)
        cmd.Format(path[0] == '"' ? "%s %s" : "\"%s\" %s", path, args);
    else
        cmd = path;
    return cmd;
}

HANDLE StartProgramProcess(const char *path, const char *args, const char *workdir, const char *title)
{
    if (!path)
        path = "";
    BOOL hidden = path[0] == '*';
    if (hidden)
        path++;
    LogPrintf("START PROGRAM: %s %s\n", path, NullGuard(args, "StartProgram"));
    STRING cmd = WINMISC::ProgramCommandLine(path, args);

    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.lpTitle = (char *)title;
    if (hidden) {
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof pi);
    int rc = CreateProcessA(nullptr, cmd.Buffer, nullptr, nullptr, FALSE, 0, nullptr, workdir, &si, &pi);
    LogPrintf("START PROGRAM: rc= %d\n", rc);
    if (!rc)
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

int StartProgram(const char *path, const char *args, const char *workdir, const char *title, BOOL wait)
{
    HANDLE process = StartProgramProcess(path, args, workdir, title);
    if (process) {
        if (wait) {
            // Only a failed wait ends the loop early; it would fail again at once.
            DWORD w;
            do
                w = WaitForSingleObject(process, INFINITE);
            while (w != WAIT_OBJECT_0 && w != WAIT_FAILED);
        }
        CloseHandle(process);
    }
    LogPrintf("START PROGRAM: return\n");
    return process ? 1 : 0;
}

std::string WINMISC::FilterPairs(const char *filter, int language)
{
    if (!filter)
        filter = language == LANGUAGE_GERMAN ? "\nAlle Dateien|*.*" : "\nAll Files|*.*";
    std::string pairs;
    int n = 0;
    ForEachLine(filter, -1, [&pairs, &n](const char *start, int len) {
        std::string line(start, (size_t)len);
        bool first = n++ == 0;
        if (!line.empty() && !(first && line[0] == '.')) {
            size_t bar = line.find('|');
            std::string desc = line.substr(0, bar);
            std::string pattern = bar == std::string::npos ? "" : line.substr(bar + 1);
            pattern = pattern.substr(0, pattern.find('|'));
            pairs += desc + " (" + pattern + ")";
            pairs += '\0';
            pairs += pattern;
            pairs += '\0';
        }
    });
    pairs += '\0';
    return pairs;
}

// Folder picking keeps its subclass and result here, so one such dialog at a time.
struct FOLDERPICK {
    WNDPROC oldWinProc;
    char SavedDir[MAX_PATH];
    char Result[MAX_PATH];
    BOOL Done;
};
static FOLDERPICK Custom;

static void SetFileNameField(HWND frame, const char *text)
{
    // Windows 2000 and later keep the name in a combo box, older dialogs and Wine in an edit.
    if (GetDlgItem(frame, cmb13))
        SetDlgItemTextA(frame, cmb13, text);
    if (GetDlgItem(frame, edt1))
        SetDlgItemTextA(frame, edt1, text);
}

static LRESULT CALLBACK FolderFrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    WNDPROC old = ::Custom.oldWinProc;
    if (msg == WM_COMMAND && LOWORD(wparam) == IDOK) {
        char name[MAX_PATH] = "", folder[MAX_PATH] = "", path[MAX_PATH];
        SendMessageA(hwnd, CDM_GETSPEC, sizeof name, (LPARAM)name);
        SendMessageA(hwnd, CDM_GETFOLDERPATH, sizeof folder, (LPARAM)folder);
        BOOL absolute = (name[0] && name[1] == ':') || (name[0] == '\\' && name[1] == '\\');
        if (!name[0])
            lstrcpynA(path, folder, sizeof path);
        else if (absolute || !folder[0])
            lstrcpynA(path, name, sizeof path);
        else
            snprintf(path, sizeof path, "%s\\%s", folder, name);
        if (PATHS::IsDirectory(path)) {
            lstrcpynA(::Custom.Result, path, sizeof ::Custom.Result);
            ::Custom.Done = TRUE;
            SetCurrentDirectoryA(::Custom.SavedDir);
            PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
    }
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)old);
        ::Custom.oldWinProc = nullptr;
    }
    return CallWindowProcA(old, hwnd, msg, wparam, lparam);
}

static UINT_PTR CALLBACK FolderHook(HWND hdlg, UINT msg, WPARAM wparam, LPARAM lparam)
{
    HWND frame = GetParent(hdlg);
    if (msg == WM_INITDIALOG) {
        SendMessageA(frame, CDM_HIDECONTROL, cmb1, 0);
        SendMessageA(frame, CDM_HIDECONTROL, stc2, 0);
        // A recorded subclass is stale: only one such dialog can be open.
        ARVEX_ASSERT(!::Custom.oldWinProc, "FileDialog");
        ::Custom.oldWinProc = (WNDPROC)SetWindowLongPtrA(frame, GWLP_WNDPROC, (LONG_PTR)FolderFrameProc);
        GetCurrentDirectoryA(sizeof ::Custom.SavedDir, ::Custom.SavedDir);
        return TRUE;
    }
    if (msg == WM_NOTIFY && ((NMHDR *)lparam)->code == CDN_SELCHANGE) {
        HWND view = FindWindowExA(frame, nullptr, "SHELLDLL_DefView", nullptr);
        HWND list = view ? FindWindowExA(view, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
        int item = list ? (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) : -1;
        if (item >= 0) {
            char name[MAX_PATH] = "";
            LVITEMA lvi;
            memset(&lvi, 0, sizeof lvi);
            lvi.pszText = name;
            lvi.cchTextMax = sizeof name;
            SendMessageA(list, LVM_GETITEMTEXTA, item, (LPARAM)&lvi);
            SetFileNameField(frame, name);
        }
    }
    return 0;
}

const char *FileDialog(HWND owner, const char *title, const char *initial, int mode, const char *filter)
{
    // As long as a chosen path can be: a deep folder must never make the dialog fail.
    static char file[32768];
    static std::string pairs;
    static STRING dir;

    pairs = WINMISC::FilterPairs(filter, App.Language);
    file[0] = 0;
    dir = STRING();
    if (initial && *initial) {
        if (mode != FILEDIALOG_FOLDER && PATHS::IsDirectory(initial)) {
            dir = initial;
        } else {
            const char *slash = strrchr(initial, '\\');
            if (slash) {
                dir.Make((int)(slash - initial), initial);
                lstrcpynA(file, slash + 1, sizeof file);
            } else {
                dir = ".";
                lstrcpynA(file, initial, sizeof file);
            }
        }
    }

    OPENFILENAMEA ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = OSYS::WinVersion() == 2 ? sizeof(OPENFILENAMEA) : OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = pairs.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir.Buffer;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_EXPLORER | OFN_LONGNAMES | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (mode == FILEDIALOG_FOLDER) {
        ofn.Flags |= OFN_ENABLEHOOK;
        ofn.lpfnHook = FolderHook;
        ::Custom.Done = FALSE;
        ::Custom.Result[0] = 0;
        ::Custom.SavedDir[0] = 0;
    }

    BOOL ok = mode == FILEDIALOG_SAVE ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (mode == FILEDIALOG_FOLDER) {
        if (::Custom.SavedDir[0])
            SetCurrentDirectoryA(::Custom.SavedDir);
        if (::Custom.Done)
            return ::Custom.Result;
    }
    if (!ok)
        return nullptr;
    size_t n = strlen(file);
    if (n > 0 && file[n - 1] == '.')
        file[n - 1] = 0;
    return file;
}

static int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM lparam, LPARAM data)
{
    if (msg == BFFM_INITIALIZED && data && *(const char *)data)
        SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

STRING BrowseFolderAction(intptr_t userdata, HWND dialog, STRING value)
{
    HRESULT co = CoInitialize(nullptr);
    char start[MAX_PATH] = "";
    GetDlgItemTextA(dialog, (int)userdata, start, sizeof start);
    STRING title;
    if (value.Buffer) {
        const char *bar = strchr(value.Buffer, '|');
        title.Make(bar ? (int)(bar - value.Buffer) : value.StrLen, value.Buffer);
    }

    BROWSEINFOA bi;
    memset(&bi, 0, sizeof bi);
    bi.hwndOwner = dialog;
    bi.lpszTitle = title.Buffer;
    bi.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    bi.lpfn = BrowseCallback;
    bi.lParam = (LPARAM)start;
    LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
    if (pidl) {
        char path[MAX_PATH] = "";
        if (SHGetPathFromIDListA(pidl, path)) {
            size_t n = strlen(path);
            if (n > 0 && path[n - 1] == '\\')
                path[n - 1] = 0;
            SetDlgItemTextA(dialog, (int)userdata, path);
        }
        CoTaskMemFree(pidl);
    }
    if (SUCCEEDED(co))
        CoUninitialize();
    return value;
}

STRING OpenDocumentAction(intptr_t userdata, HWND dialog, STRING value)
{
    if (value.Buffer)
        ShellExecuteA(dialog, "open", value.Buffer, nullptr, App.ProgramDir.Buffer, SW_SHOWNORMAL);
    return value;
}

// The notice: a text window with a "do not show this window again" box.
class NOTICE : public WINDOW {
public:
    HWND hEdit;
    HWND hCheck;
    int Checked;
    HFONT hFont;
    STRING Key;
    STRING ValueName;

    NOTICE(const char *key, const char *valuename)
        : hEdit(nullptr), hCheck(nullptr), Checked(0), hFont(nullptr), Key(key), ValueName(valuename) {}
    ~NOTICE() override;
    LRESULT WindowProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    BOOL Remembers() const { return Key.Buffer && ValueName.Buffer; }
};

// The product's own settings key, so a partner product's notice lives under its root.
static const char NOTICEROOT[] = "Software\\Arvex\\";

NOTICE::~NOTICE()
{
    if (Remembers() && Checked) {
        REGISTRY reg(Key.Buffer, NOTICEROOT, 1);
        DWORD state = 1;
        BOOL ok = reg.Write(ValueName.Buffer, &state, sizeof state);
        ARVEX_ASSERT(ok, ValueName.Buffer);
    }
    // The controls use the font until they are gone.
    Destroy();
    if (hFont)
        DeleteObject(hFont);
}

LRESULT NOTICE::WindowProc(UINT msg, WPARAM wparam, LPARAM lparam)
{
    switch (msg) {
    case WM_SIZE:
        if (wparam != SIZE_MINIMIZED && hEdit) {
            int cx = LOWORD(lparam), cy = HIWORD(lparam);
            MoveWindow(hEdit, 10, 10, cx - 20, cy - 10 - 45, TRUE);
            MoveWindow(hCheck, 10, cy - 20, cx - 20, 16, TRUE);
        }
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        ::GetClientRect(hWnd, &r);
        FillRect((HDC)wparam, &r, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CLOSE:
        Checked = (int)SendMessageA(hCheck, BM_GETCHECK, 0, 0) == BST_CHECKED;
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
        delete this;
        return 0;
    }
    return WINDOW::WindowProc(msg, wparam, lparam);
}

// A multi-line edit breaks lines only at CR LF.
static STRING WithCrLf(const char *text)
{
    STRING out("");
    for (const char *p = text; *p; p++) {
        if (*p == '\n' && (p == text || p[-1] != '\r'))
            out.Append("\r", 1);
        out.Append(p, 1);
    }
    return out;
}

static SIZE MeasureText(HWND edit, HFONT font, const char *text)
{
    SIZE total = {0, 0};
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, font);
    ForEachLine(text, -1, [dc, &total](const char *start, int n) {
        SIZE s;
        if (n == 0)
            GetTextExtentPoint32A(dc, " ", 1, &s);
        else
            GetTextExtentPoint32A(dc, start, n, &s);
        if (s.cx > total.cx)
            total.cx = s.cx;
        total.cy += s.cy;
    });
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return total;
}

HWND ShowNotice(HWND owner, const char *caption, const char *text, const char *key, const char *valuename)
{
    if (!text)
        text = "";
    if (key && valuename) {
        REGISTRY reg(key, NOTICEROOT, 1);
        DWORD state = 0;
        int count = sizeof state;
        if (reg.hkApp && reg.Read(valuename, &state, &count) && count > 0 && state != 0)
            return nullptr;
    }

    NOTICE *notice = new NOTICE(key, valuename);
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (!notice->Create(style, caption, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, 1000)) {
        delete notice;
        return nullptr;
    }
    HWND hwnd = notice->hWnd;
    notice->hFont = WINDOW::MakeFont("MS Sans Serif", 10, FALSE, FALSE);
    STRING shown = WithCrLf(text);
    notice->hEdit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", shown.Buffer,
                                    WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL,
                                    0, 0, 10, 10, hwnd, (HMENU)1001, nullptr, nullptr);
    const char *boxtext = App.Language == LANGUAGE_GERMAN ? "Dieses Fenster nicht mehr anzeigen" : "Do not show this window again";
    notice->hCheck = CreateWindowExA(0, "BUTTON", boxtext,
                                     WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | (notice->Remembers() ? WS_VISIBLE : 0),
                                     0, 0, 10, 10, hwnd, (HMENU)1002, nullptr, nullptr);
    SendMessageA(notice->hEdit, WM_SETFONT, (WPARAM)notice->hFont, FALSE);
    SendMessageA(notice->hCheck, WM_SETFONT, (WPARAM)notice->hFont, FALSE);

    SIZE text_size = MeasureText(notice->hEdit, notice->hFont, text);
    // The scroll bar, the edit's border and the window frame come on top, so that no line wraps.
    int width = (text_size.cx < 50 ? 50 : text_size.cx) + 30 + GetSystemMetrics(SM_CXVSCROLL) +
                2 * GetSystemMetrics(SM_CXEDGE) + 2 * GetSystemMetrics(SM_CXSIZEFRAME);
    int height = 50 + text_size.cy + 85;
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // A long text scrolls in the edit instead of running off the screen.
    if (width > work.right - work.left)
        width = work.right - work.left;
    if (height > work.bottom - work.top)
        height = work.bottom - work.top;
    MoveWindow(hwnd, work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2,
               width, height, TRUE);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}
