#include "winfind.h"

#include <tlhelp32.h>

#include <map>

DWORD g_sendTimeout = 5000;
HDESK g_desktop = nullptr;

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), (int)a.size(), b.c_str(),
                          (int)b.size()) == CSTR_EQUAL;
}

std::wstring StripMnemonic(const std::wstring& s)
{
    std::wstring out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == L'&' && i + 1 < s.size()) i++;
        else if (s[i] == L'&') continue;
        out += s[i];
    }
    return out;
}

static std::wstring Quoted(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

std::wstring WindowMatch::describe() const
{
    std::wstring d;
    auto add = [&d](const std::wstring& part) { d += (d.empty() ? L"" : L" ") + part; };
    if (!cls.empty()) add(L"class=" + Quoted(cls));
    if (!title.empty()) add(L"title=" + Quoted(title));
    if (!titleHas.empty()) add(L"title-has=" + Quoted(titleHas));
    if (!exe.empty()) add(L"exe=" + Quoted(exe));
    if (pid) add(L"pid=" + std::to_wstring(pid));
    if (parentPid) add(L"parent-pid=" + std::to_wstring(parentPid));
    return d.empty() ? L"any window" : d;
}

std::wstring ControlMatch::describe() const
{
    std::wstring d;
    auto add = [&d](const std::wstring& part) { d += (d.empty() ? L"" : L" ") + part; };
    if (hasId) add(L"id=" + std::to_wstring(id));
    if (!cls.empty()) add(L"class=" + Quoted(cls));
    if (!text.empty()) add(L"text=" + Quoted(text));
    return d.empty() ? L"the window itself" : L"control " + d;
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t buf[256];
    int n = GetClassNameW(hwnd, buf, 256);
    return std::wstring(buf, n > 0 ? n : 0);
}

std::wstring CaptionOf(HWND hwnd)
{
    wchar_t buf[1024];
    int n = GetWindowTextW(hwnd, buf, 1024);
    return std::wstring(buf, n > 0 ? n : 0);
}

bool ReadText(HWND hwnd, std::wstring& text)
{
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, g_sendTimeout, &len))
        return false;
    std::vector<wchar_t> buf(len + 1);
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buf.size(), (LPARAM)buf.data(), SMTO_ABORTIFHUNG,
                             g_sendTimeout, &got))
        return false;
    text.assign(buf.data(), got < buf.size() ? got : buf.size() - 1);
    return true;
}

std::wstring ExeOfProcess(DWORD pid)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return L"";
    PROCESSENTRY32W pe;
    pe.dwSize = sizeof pe;
    std::wstring exe;
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        if (pe.th32ProcessID == pid) {
            exe = pe.szExeFile;
            break;
        }
    }
    CloseHandle(snap);
    size_t slash = exe.find_last_of(L"\\/");
    return slash == std::wstring::npos ? exe : exe.substr(slash + 1);
}

DWORD ParentOfProcess(DWORD pid)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W pe;
    pe.dwSize = sizeof pe;
    DWORD parent = 0;
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        if (pe.th32ProcessID == pid) {
            parent = pe.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snap);
    return parent;
}

namespace {

struct TopSearch {
    const WindowMatch* want;
    bool hidden;
    std::map<DWORD, std::wstring> exes;
    std::map<DWORD, DWORD> parents;
    std::vector<HWND> found;
};

BOOL CALLBACK TopProc(HWND hwnd, LPARAM lp)
{
    auto* s = reinterpret_cast<TopSearch*>(lp);
    const WindowMatch& want = *s->want;
    if (!s->hidden && !IsWindowVisible(hwnd)) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (want.pid && pid != want.pid) return TRUE;
    if (!want.cls.empty() && !EqualNoCase(ClassOf(hwnd), want.cls)) return TRUE;
    if (!want.title.empty() || !want.titleHas.empty()) {
        std::wstring caption = CaptionOf(hwnd);
        if (!want.title.empty() && caption != want.title) return TRUE;
        if (!want.titleHas.empty() && caption.find(want.titleHas) == std::wstring::npos) return TRUE;
    }
    if (!want.exe.empty()) {
        auto it = s->exes.find(pid);
        if (it == s->exes.end()) it = s->exes.emplace(pid, ExeOfProcess(pid)).first;
        if (!EqualNoCase(it->second, want.exe)) return TRUE;
    }
    if (want.parentPid) {
        auto it = s->parents.find(pid);
        if (it == s->parents.end()) it = s->parents.emplace(pid, ParentOfProcess(pid)).first;
        if (it->second != want.parentPid) return TRUE;
    }
    s->found.push_back(hwnd);
    return TRUE;
}

struct ChildSearch {
    const ControlMatch* want;
    std::vector<HWND> found;
};

BOOL CALLBACK ChildProc(HWND hwnd, LPARAM lp)
{
    auto* s = reinterpret_cast<ChildSearch*>(lp);
    const ControlMatch& want = *s->want;
    if (want.hasId && GetDlgCtrlID(hwnd) != want.id) return TRUE;
    if (!want.cls.empty() && !EqualNoCase(ClassOf(hwnd), want.cls)) return TRUE;
    if (!want.text.empty()) {
        std::wstring text;
        if (!ReadText(hwnd, text)) return TRUE;
        if (text != want.text && StripMnemonic(text) != want.text) return TRUE;
    }
    s->found.push_back(hwnd);
    return TRUE;
}

}  // namespace

std::vector<HWND> FindWindows(const WindowMatch& want, bool hidden)
{
    TopSearch s{&want, hidden, {}, {}, {}};
    // Through the desktop handle, so a desktop whose programs have all ended is not started anew.
    if (g_desktop) EnumDesktopWindows(g_desktop, TopProc, reinterpret_cast<LPARAM>(&s));
    else EnumWindows(TopProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::vector<HWND> FindControls(HWND parent, const ControlMatch& want)
{
    ChildSearch s{&want, {}};
    EnumChildWindows(parent, ChildProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}
