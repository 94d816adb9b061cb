// The commands that find, read and operate windows and controls of another process.
#include "command.h"
#include "deliver.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <functional>

namespace {

bool WaitFor(DWORD timeoutMs, const std::function<bool()>& ready)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (ready()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(50);
    }
}

std::wstring Ms(DWORD ms)
{
    return std::to_wstring(ms) + L" ms";
}

std::wstring Quote(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

struct Target {
    HWND window = nullptr;
    HWND control = nullptr;  // the window itself when the command names no control
};

bool Locate(const Command& c, Target& t)
{
    std::vector<HWND> windows = FindWindows(c.window, c.hidden);
    for (HWND w : windows) {
        if (!c.control.any()) {
            t.window = t.control = w;
            return true;
        }
        std::vector<HWND> controls = FindControls(w, c.control);
        if (!controls.empty()) {
            t.window = w;
            t.control = controls[0];
            return true;
        }
    }
    return false;
}

std::wstring Where(const Command& c)
{
    return c.control.describe() + L" in " + c.window.describe();
}

Target Find(const Command& c)
{
    Target t;
    if (!WaitFor(c.timeout, [&] { return Locate(c, t); })) {
        bool windowThere = !FindWindows(c.window, c.hidden).empty();
        Fail(L"no " + (windowThere ? c.control.describe() + L" in " : L"") + c.window.describe() +
             L" after " + Ms(c.timeout));
    }
    return t;
}

// What a user needs to act on a control: it is shown, enabled, and no modal window blocks it.
Target FindUsable(const Command& c)
{
    Target t = Find(c);
    bool usable = WaitFor(c.timeout, [&] {
        if (!Locate(c, t)) return false;
        return IsWindowVisible(t.control) && IsWindowEnabled(t.control) && IsWindowEnabled(t.window);
    });
    if (!usable)
        Fail(Where(c) + L" is not usable after " + Ms(c.timeout) + L": " +
             (!IsWindowVisible(t.control) ? L"hidden"
              : !IsWindowEnabled(t.control) ? L"disabled"
                                            : L"its window is disabled (a modal window is open?)"));
    return t;
}

void Act(const Command& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (Deliver(hwnd, msg, wp, lp, c.timeout) == Delivered::TimedOut)
        Fail(L"the program did not handle the message within " + Ms(c.timeout) + L" (hung?)");
}

LRESULT Query(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, g_sendTimeout, &result))
        Fail(L"the program does not answer messages");
    return (LRESULT)result;
}

bool IsClass(HWND hwnd, const wchar_t* cls)
{
    return EqualNoCase(ClassOf(hwnd), cls);
}

// A block of memory inside the process that owns a window, for the messages whose
// parameters are pointers (a pointer of ours means nothing over there).
class RemoteBlock {
public:
    RemoteBlock(HWND hwnd, size_t size) : size_(size)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) base_ = (char*)VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!base_) {
            if (process_) CloseHandle(process_);
            Fail(L"cannot reach the memory of process " + std::to_wstring(pid) + L" (error " +
                 std::to_wstring(GetLastError()) + L")");
        }
    }
    ~RemoteBlock()
    {
        VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
        CloseHandle(process_);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    char* At(size_t offset) const { return base_ + offset; }
    void Write(size_t offset, const void* data, size_t n)
    {
        SIZE_T done = 0;
        if (offset + n > size_ || !WriteProcessMemory(process_, base_ + offset, data, n, &done) || done != n)
            Fail(L"cannot write to the program's memory");
    }
    void Read(size_t offset, void* data, size_t n) const
    {
        SIZE_T done = 0;
        if (offset + n > size_ || !ReadProcessMemory(process_, base_ + offset, data, n, &done) || done != n)
            Fail(L"cannot read the program's memory");
    }

private:
    HANDLE process_ = nullptr;
    char* base_ = nullptr;
    size_t size_;
};

bool IsListView(HWND hwnd)
{
    return IsClass(hwnd, WC_LISTVIEWW);
}

// Column 0 of every item of a list view.
std::vector<std::wstring> ListViewItems(HWND hwnd)
{
    const int room = 1024;
    std::vector<std::wstring> items;
    LRESULT count = Query(hwnd, LVM_GETITEMCOUNT);
    if (count <= 0) return items;
    RemoteBlock block(hwnd, sizeof(LVITEMW) + room * sizeof(wchar_t));
    std::vector<wchar_t> buf(room);
    for (LRESULT i = 0; i < count; i++) {
        LVITEMW item = {};
        item.iSubItem = 0;
        item.pszText = (LPWSTR)block.At(sizeof(LVITEMW));
        item.cchTextMax = room;
        block.Write(0, &item, sizeof item);
        LRESULT len = Query(hwnd, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)block.At(0));
        if (len < 0) len = 0;
        if (len >= room) len = room - 1;
        block.Read(sizeof(LVITEMW), buf.data(), (size_t)len * sizeof(wchar_t));
        items.emplace_back(buf.data(), (size_t)len);
    }
    return items;
}

// 1 for each checked item of a list view with check boxes, 0 for the others: the state
// image 2 is the checked box, 1 the empty one.
std::vector<int> ListViewChecks(HWND hwnd)
{
    std::vector<int> checks;
    LRESULT count = Query(hwnd, LVM_GETITEMCOUNT);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT state = Query(hwnd, LVM_GETITEMSTATE, (WPARAM)i, LVIS_STATEIMAGEMASK);
        checks.push_back(((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 0);
    }
    return checks;
}

// The template number of the page a wizard frame shows: the id of its first visible
// child dialog (the wizard engine gives each page its template number as id); -1 for none.
long ShownPage(HWND frame)
{
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsClass(child, L"#32770") && IsWindowVisible(child)) return GetWindowLongW(child, GWL_ID);
    return -1;
}

enum class ListKind { None, ListBox, ComboBox };

ListKind KindOf(HWND hwnd)
{
    std::wstring cls = ClassOf(hwnd);
    if (EqualNoCase(cls, L"ListBox") || EqualNoCase(cls, L"ComboLBox")) return ListKind::ListBox;
    if (EqualNoCase(cls, L"ComboBox")) return ListKind::ComboBox;
    return ListKind::None;
}

std::vector<std::wstring> Items(HWND hwnd, ListKind kind)
{
    bool lb = kind == ListKind::ListBox;
    std::vector<std::wstring> items;
    LRESULT count = Query(hwnd, lb ? LB_GETCOUNT : CB_GETCOUNT);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT len = Query(hwnd, lb ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, i);
        std::vector<wchar_t> buf(len > 0 ? len + 1 : 1);
        LRESULT got = Query(hwnd, lb ? LB_GETTEXT : CB_GETLBTEXT, i, (LPARAM)buf.data());
        items.emplace_back(buf.data(), got > 0 ? (size_t)got : 0);
    }
    return items;
}

std::wstring TextOf(const Target& t)
{
    if (t.control == t.window) return CaptionOf(t.window);
    ListKind kind = KindOf(t.control);
    if (kind == ListKind::ListBox) {
        LRESULT sel = Query(t.control, LB_GETCURSEL);
        std::vector<std::wstring> items = Items(t.control, kind);
        return sel >= 0 && sel < (LRESULT)items.size() ? items[sel] : L"";
    }
    std::wstring text;
    if (!ReadText(t.control, text)) Fail(L"the program does not answer messages");
    return text;
}

// "key=value" pairs in a fixed order, so tests can compare whole lines too.
std::vector<std::pair<std::wstring, long>> StateOf(HWND hwnd)
{
    std::vector<std::pair<std::wstring, long>> s;
    s.emplace_back(L"enabled", IsWindowEnabled(hwnd) ? 1 : 0);
    s.emplace_back(L"visible", IsWindowVisible(hwnd) ? 1 : 0);
    if (EqualNoCase(ClassOf(hwnd), L"Button")) s.emplace_back(L"checked", (long)Query(hwnd, BM_GETCHECK));
    ListKind kind = KindOf(hwnd);
    if (kind != ListKind::None) {
        bool lb = kind == ListKind::ListBox;
        s.emplace_back(L"selected", (long)Query(hwnd, lb ? LB_GETCURSEL : CB_GETCURSEL));
        s.emplace_back(L"count", (long)Query(hwnd, lb ? LB_GETCOUNT : CB_GETCOUNT));
    }
    if (IsListView(hwnd)) {
        s.emplace_back(L"selected", (long)Query(hwnd, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED));
        s.emplace_back(L"count", (long)Query(hwnd, LVM_GETITEMCOUNT));
    }
    if (IsClass(hwnd, PROGRESS_CLASSW)) {
        s.emplace_back(L"pos", (long)Query(hwnd, PBM_GETPOS));
        s.emplace_back(L"min", (long)Query(hwnd, PBM_GETRANGE, TRUE));
        s.emplace_back(L"max", (long)Query(hwnd, PBM_GETRANGE, FALSE));
    }
    GUITHREADINFO gti = {};
    gti.cbSize = sizeof gti;
    bool focused = GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &gti) && gti.hwndFocus == hwnd;
    s.emplace_back(L"focused", focused ? 1 : 0);
    return s;
}

std::wstring StateLine(HWND hwnd)
{
    std::wstring line;
    for (auto& kv : StateOf(hwnd)) line += (line.empty() ? L"" : L" ") + kv.first + L"=" + std::to_wstring(kv.second);
    return line;
}

bool StateMatches(HWND hwnd, const std::wstring& expect)
{
    auto state = StateOf(hwnd);
    size_t pos = 0;
    while (pos < expect.size()) {
        size_t end = expect.find(L' ', pos);
        std::wstring pair = expect.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
        pos = end == std::wstring::npos ? expect.size() : end + 1;
        if (pair.empty()) continue;
        size_t eq = pair.find(L'=');
        long want;
        if (eq == std::wstring::npos || !ParseNumber(pair.substr(eq + 1), want))
            Fail(L"--expect wants key=number pairs, not " + Quote(pair), 2);
        bool found = false;
        for (auto& kv : state) {
            if (kv.first != pair.substr(0, eq)) continue;
            found = true;
            if (kv.second != want) return false;
        }
        if (!found) Fail(L"this control has no state " + Quote(pair.substr(0, eq)), 2);
    }
    return true;
}

int DoText(const Command& c)
{
    Target t = Find(c);
    if (!c.has(L"expect") && !c.has(L"expect-has")) {
        Print(TextOf(t));
        return 0;
    }
    std::wstring text;
    bool ok = WaitFor(c.timeout, [&] {
        if (!Locate(c, t)) return false;
        text = TextOf(t);
        return c.has(L"expect") ? text == c.value(L"expect") : text.find(c.value(L"expect-has")) != std::wstring::npos;
    });
    if (!ok)
        Fail(Where(c) + L": expected " + (c.has(L"expect") ? L"text " + Quote(c.value(L"expect"))
                                                          : L"text containing " + Quote(c.value(L"expect-has"))) +
             L", got " + Quote(text) + L" after " + Ms(c.timeout));
    Print(text);
    return 0;
}

int DoState(const Command& c)
{
    Target t = Find(c);
    if (c.has(L"expect")) {
        bool ok = WaitFor(c.timeout, [&] { return Locate(c, t) && StateMatches(t.control, c.value(L"expect")); });
        if (!ok)
            Fail(Where(c) + L": expected " + c.value(L"expect") + L", got " + StateLine(t.control) + L" after " +
                 Ms(c.timeout));
    }
    Print(StateLine(t.control));
    return 0;
}

int DoItems(const Command& c)
{
    Target t = Find(c);
    if (IsListView(t.control)) {
        for (const std::wstring& item : ListViewItems(t.control)) Print(item);
        return 0;
    }
    ListKind kind = KindOf(t.control);
    if (kind == ListKind::None) Fail(Where(c) + L" is no list box or combo box", 2);
    for (const std::wstring& item : Items(t.control, kind)) Print(item);
    return 0;
}

std::wstring ChecksLine(const std::vector<int>& checks)
{
    std::wstring line;
    for (int v : checks) line += (line.empty() ? L"" : L" ") + std::to_wstring(v);
    return line;
}

int DoChecks(const Command& c)
{
    Target t = Find(c);
    if (!IsListView(t.control)) Fail(Where(c) + L" is no list view", 2);
    std::vector<int> checks = ListViewChecks(t.control);
    if (c.has(L"expect")) {
        bool ok = WaitFor(c.timeout, [&] {
            if (!Locate(c, t)) return false;
            checks = ListViewChecks(t.control);
            return ChecksLine(checks) == c.value(L"expect");
        });
        if (!ok)
            Fail(Where(c) + L": expected checks " + Quote(c.value(L"expect")) + L", got " +
                 Quote(ChecksLine(checks)) + L" after " + Ms(c.timeout));
    }
    std::vector<std::wstring> items = ListViewItems(t.control);
    for (size_t i = 0; i < checks.size(); i++)
        Print(std::to_wstring(checks[i]) + L" " + (i < items.size() ? items[i] : L""));
    return 0;
}

int DoPage(const Command& c)
{
    Target t = Find(c);
    long page = ShownPage(t.window);
    if (c.has(L"expect")) {
        long want = c.number(L"expect");
        bool ok = WaitFor(c.timeout, [&] { return Locate(c, t) && (page = ShownPage(t.window)) == want; });
        if (!ok)
            Fail(c.window.describe() + L": expected page " + std::to_wstring(want) + L", " +
                 (page < 0 ? std::wstring(L"it shows none") : L"it shows page " + std::to_wstring(page)) +
                 L" after " + Ms(c.timeout));
    } else if (page < 0) {
        Fail(c.window.describe() + L" shows no page");
    }
    Print(std::to_wstring(page));
    return 0;
}

int DoClick(const Command& c)
{
    Target t = FindUsable(c);
    Act(c, t.control, BM_CLICK, 0, 0);
    return 0;
}

int DoSetText(const Command& c)
{
    Target t = FindUsable(c);
    // The sender thread may still be sending when this command ends: give it its own copy.
    auto* text = new std::wstring(c.value(L"text"));
    if (Deliver(t.control, WM_SETTEXT, 0, (LPARAM)text->c_str(), c.timeout) == Delivered::TimedOut)
        Fail(L"the program did not take the text within " + Ms(c.timeout) + L" (hung?)");
    return 0;
}

int DoSelect(const Command& c)
{
    Target t = FindUsable(c);
    ListKind kind = KindOf(t.control);
    if (kind == ListKind::None) Fail(Where(c) + L" is no list box or combo box", 2);
    bool lb = kind == ListKind::ListBox;
    std::vector<std::wstring> items = Items(t.control, kind);
    long index = -1;
    if (c.has(L"index")) {
        index = c.number(L"index");
    } else {
        const std::wstring& want = c.value(L"string");
        for (size_t i = 0; i < items.size() && index < 0; i++)
            if (items[i] == want) index = (long)i;
        if (index < 0) Fail(Where(c) + L" has no item " + Quote(want));
    }
    if (index < 0 || index >= (long)items.size())
        Fail(Where(c) + L" has " + std::to_wstring(items.size()) + L" items, no index " + std::to_wstring(index));

    LONG style = GetWindowLongW(t.control, GWL_STYLE);
    if (lb && (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
        Query(t.control, LB_SETSEL, FALSE, -1);
        Query(t.control, LB_SETSEL, TRUE, index);
        Query(t.control, LB_SETCARETINDEX, index, FALSE);
    } else {
        Query(t.control, lb ? LB_SETCURSEL : CB_SETCURSEL, index);
    }
    // A user's choice also tells the parent; a list box does so only with LBS_NOTIFY.
    HWND parent = GetParent(t.control);
    WPARAM id = (WPARAM)GetDlgCtrlID(t.control);
    if (lb && !(style & LBS_NOTIFY)) return 0;
    Delivered d = Deliver(parent, WM_COMMAND, MAKEWPARAM(id, lb ? LBN_SELCHANGE : CBN_SELCHANGE),
                          (LPARAM)t.control, c.timeout);
    if (d == Delivered::Done && !lb)
        d = Deliver(parent, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), (LPARAM)t.control, c.timeout);
    if (d == Delivered::TimedOut) Fail(L"the program did not handle the selection within " + Ms(c.timeout));
    return 0;
}

int AnswerId(const std::wstring& answer)
{
    static const struct {
        const wchar_t* name;
        int id;
    } answers[] = {{L"ok", IDOK},       {L"cancel", IDCANCEL}, {L"abort", IDABORT},       {L"retry", IDRETRY},
                   {L"ignore", IDIGNORE}, {L"yes", IDYES},     {L"no", IDNO},            {L"tryagain", 10},
                   {L"continue", 11}};
    for (auto& a : answers)
        if (EqualNoCase(answer, a.name)) return a.id;
    Fail(L"--answer is one of ok cancel yes no abort retry ignore tryagain continue", 2);
}

// A message box shows its text in a Static control; its id differs between systems.
std::wstring MessageText(HWND box)
{
    ControlMatch statics;
    statics.cls = L"Static";
    std::wstring text;
    for (HWND s : FindControls(box, statics)) {
        if ((GetWindowLongW(s, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
        std::wstring part;
        if (ReadText(s, part) && !part.empty()) text += (text.empty() ? L"" : L"\n") + part;
    }
    return text;
}

std::wstring WithoutCR(std::wstring s)
{
    size_t pos;
    while ((pos = s.find(L'\r')) != std::wstring::npos) s.erase(pos, 1);
    return s;
}

int DoMsgBox(const Command& c)
{
    int id = AnswerId(c.value(L"answer"));
    WindowMatch want = c.window;
    want.cls = L"#32770";
    HWND box = nullptr, button = nullptr;
    std::wstring text, seen;
    bool found = WaitFor(c.timeout, [&] {
        seen.clear();
        for (HWND w : FindWindows(want)) {
            HWND b = GetDlgItem(w, id);
            if (!b || !EqualNoCase(ClassOf(b), L"Button") || !IsWindowEnabled(w) || !IsWindowVisible(b)) continue;
            std::wstring t = MessageText(w);
            seen += L" " + Quote(t);
            // A box whose text cannot be read yet (a busy program) is tried again.
            if (t.empty()) continue;
            if (c.has(L"expect-text") && WithoutCR(t) != WithoutCR(c.value(L"expect-text"))) continue;
            box = w, button = b, text = t;
            return true;
        }
        return false;
    });
    if (!found)
        Fail(L"no message box with a " + c.value(L"answer") + L" button" +
             (c.has(L"expect-text") ? L" and text " + Quote(c.value(L"expect-text")) : L"") + L" after " +
             Ms(c.timeout) + (seen.empty() ? L"" : L"; seen:" + seen));
    Print(text);
    Act(c, button, BM_CLICK, 0, 0);
    return 0;
}

int DoClose(const Command& c)
{
    Target t = Find(c);
    Act(c, t.window, WM_CLOSE, 0, 0);
    return 0;
}

UINT VirtualKey(const std::wstring& name)
{
    static const struct {
        const wchar_t* name;
        UINT vk;
    } keys[] = {{L"ESCAPE", VK_ESCAPE}, {L"RETURN", VK_RETURN}, {L"ENTER", VK_RETURN}, {L"TAB", VK_TAB},
                {L"SPACE", VK_SPACE},   {L"BACK", VK_BACK},     {L"DELETE", VK_DELETE}, {L"UP", VK_UP},
                {L"DOWN", VK_DOWN},     {L"LEFT", VK_LEFT},     {L"RIGHT", VK_RIGHT},   {L"HOME", VK_HOME},
                {L"END", VK_END},       {L"PRIOR", VK_PRIOR},   {L"NEXT", VK_NEXT},     {L"F1", VK_F1},
                {L"F2", VK_F2},         {L"F3", VK_F3},         {L"F4", VK_F4},         {L"F5", VK_F5}};
    for (auto& k : keys)
        if (EqualNoCase(name, k.name)) return k.vk;
    if (name.size() == 1 && ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'0' && name[0] <= L'9')))
        return name[0];
    Fail(L"unknown key " + Quote(name), 2);
}

int DoKey(const Command& c)
{
    UINT vk = VirtualKey(c.value(L"vk"));
    Target t = FindUsable(c);
    bool dialog = EqualNoCase(ClassOf(t.window), L"#32770");
    // What IsDialogMessage makes of Escape and Return, sent so the result is known on return.
    if (dialog && !c.control.any() && vk == VK_ESCAPE) {
        Act(c, t.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(t.window, IDCANCEL));
        return 0;
    }
    if (dialog && !c.control.any() && vk == VK_RETURN) {
        LRESULT def = Query(t.window, DM_GETDEFID);
        int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        HWND button = GetDlgItem(t.window, id);
        if (button && !IsWindowEnabled(button)) id = IDOK, button = GetDlgItem(t.window, IDOK);
        Act(c, t.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
        return 0;
    }
    // Other keys go to the focused control as posted input; they take effect asynchronously.
    HWND to = t.control;
    if (!c.control.any()) {
        GUITHREADINFO gti = {};
        gti.cbSize = sizeof gti;
        if (GetGUIThreadInfo(GetWindowThreadProcessId(t.window, nullptr), &gti) && gti.hwndFocus) to = gti.hwndFocus;
    }
    // The target's TranslateMessage makes the WM_CHAR, as for a real keystroke.
    UINT scan = MapVirtualKeyW(vk, 0);
    PostMessageW(to, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(to, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
    return 0;
}

int DoWaitWindow(const Command& c)
{
    Find(c);
    return 0;
}

int DoWaitGone(const Command& c)
{
    if (!WaitFor(c.timeout, [&] { Target t; return !Locate(c, t); }))
        Fail(Where(c) + L" still there after " + Ms(c.timeout));
    return 0;
}

// Paints whatever is pending now, so a screenshot taken next shows the current state.
int DoRedraw(const Command& c)
{
    for (HWND w : FindWindows(c.window)) {
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        DWORD_PTR ignored;
        SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, g_sendTimeout, &ignored);
    }
    return 0;
}

int DoListProcesses(const Command& c)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) Fail(L"cannot list processes");
    PROCESSENTRY32W pe;
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        if (c.window.pid && pe.th32ProcessID != c.window.pid) continue;
        if (!c.window.exe.empty() && !EqualNoCase(ExeOfProcess(pe.th32ProcessID), c.window.exe)) continue;
        Print(std::to_wstring(pe.th32ProcessID) + L" " + pe.szExeFile);
    }
    CloseHandle(snap);
    return 0;
}

std::wstring Hex(HWND hwnd)
{
    wchar_t buf[16];
    swprintf(buf, 16, L"0x%08lx", (unsigned long)(ULONG_PTR)hwnd);
    return buf;
}

int DoListWindows(const Command& c)
{
    for (HWND w : FindWindows(c.window, c.hidden)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        Print(Hex(w) + L" pid=" + std::to_wstring(pid) + L" exe=" + Quote(ExeOfProcess(pid)) + L" class=" +
              Quote(ClassOf(w)) + L" title=" + Quote(CaptionOf(w)) + L" " + StateLine(w));
    }
    return 0;
}

int DoListControls(const Command& c)
{
    Target t = Find(c);
    for (HWND ctl : FindControls(t.window, ControlMatch())) {
        std::wstring text;
        ReadText(ctl, text);
        Print(Hex(ctl) + L" id=" + std::to_wstring(GetDlgCtrlID(ctl)) + L" class=" + Quote(ClassOf(ctl)) +
              L" text=" + Quote(text) + L" " + StateLine(ctl));
    }
    return 0;
}

const struct {
    const wchar_t* name;
    int (*run)(const Command&);
} kGuiCommands[] = {
    {L"wait-window", DoWaitWindow}, {L"wait-gone", DoWaitGone},       {L"text", DoText},
    {L"state", DoState},            {L"items", DoItems},              {L"checks", DoChecks},
    {L"page", DoPage},              {L"click", DoClick},
    {L"settext", DoSetText},        {L"select", DoSelect},            {L"msgbox", DoMsgBox},
    {L"close", DoClose},            {L"key", DoKey},                  {L"list-windows", DoListWindows},
    {L"list-controls", DoListControls}, {L"redraw", DoRedraw},
    {L"list-processes", DoListProcesses},
};

}  // namespace

int RunGuiCommand(const Command& c)
{
    g_sendTimeout = c.timeout > 2000 ? c.timeout : 2000;
    for (auto& g : kGuiCommands)
        if (c.name == g.name) return g.run(c);
    Fail(L"unknown command", 2);
}
