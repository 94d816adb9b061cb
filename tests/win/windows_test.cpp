// WINDOW, DIALOG and the control wrappers on real windows of this process.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvid/base/arvex.h"
#include "corvid/ui/wincontrols.h"
#include "tests/unit/report_capture.h"
#include "toolkit_test.h"

namespace {

std::string Text(const STRING &s) { return s.Buffer ? s.Buffer : "<NULL>"; }

RECT WorkArea()
{
    RECT r;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// A dialog that remembers the commands and deferred initialisations it saw.
class RecordingDialog : public DIALOG {
public:
    std::vector<std::pair<int, int>> Commands;  // (id, notification)
    int DeferredInits = 0;
    int TabKeys = 0;
    DIALOG *Inner = nullptr;
    int InnerResult = -1;

    explicit RecordingDialog(int templ = IDD_TEST, HWND owner = nullptr) { Create(templ, owner); }

    BOOL DialogProc(UINT msg, WPARAM wparam, LPARAM lparam) override
    {
        if (msg == WM_INITDIALOG && lparam == 0)
            DeferredInits++;
        if (msg == WM_KEYDOWN && wparam == VK_TAB)
            TabKeys++;
        if (msg == WM_COMMAND) {
            Commands.push_back({LOWORD(wparam), HIWORD(wparam)});
            if (LOWORD(wparam) == IDC_ACTION && Inner) {
                // The outer end arrives while the inner loop runs; it must not get lost.
                End(42);
                Inner->End(5);
                InnerResult = Inner->RunModal();
                return TRUE;
            }
        }
        return DIALOG::DialogProc(msg, wparam, lparam);
    }
};

TEST(Window, GeneratedClassNamesCountUp)
{
    int n = WINDOW::NextClassNumber();
    WINDOW a(WS_OVERLAPPEDWINDOW, "a", 0, 0, 100, 100, nullptr, 1000);
    WINDOW b(WS_OVERLAPPEDWINDOW, "b", 0, 0, 100, 100, nullptr, 1001);
    EXPECT_EQ("AppWindow" + std::to_string(n), Text(a.GetClassName()));
    EXPECT_EQ("AppWindow" + std::to_string(n + 1), Text(b.GetClassName()));
    EXPECT_EQ(n + 2, WINDOW::NextClassNumber());

    // A named class is registered once; the second registration fails quietly.
    WINDOW c(WS_OVERLAPPEDWINDOW, "c", 0, 0, 100, 100, nullptr, 1, "ToolkitTestClass");
    WINDOW d(WS_OVERLAPPEDWINDOW, "d", 0, 0, 100, 100, nullptr, 2, "ToolkitTestClass");
    ASSERT_TRUE(c.hWnd && d.hWnd);
    EXPECT_EQ("ToolkitTestClass", Text(d.GetClassName()));
    EXPECT_EQ(n + 2, WINDOW::NextClassNumber());
}

// A window made in two phases, so its own procedure sees creation too.
class RecordingWindow : public WINDOW {
public:
    int Creates = 0, DeferredCreates = 0;
    RecordingWindow() { Create(WS_OVERLAPPEDWINDOW, "rec", 0, 0, 100, 100, nullptr, 3000); }
    LRESULT WindowProc(UINT msg, WPARAM wparam, LPARAM lparam) override
    {
        if (msg == WM_CREATE)
            (lparam ? Creates : DeferredCreates)++;
        return WINDOW::WindowProc(msg, wparam, lparam);
    }
};

int HookedMessages = 0;
LRESULT CountingHook(HWND, UINT, WPARAM, LPARAM)
{
    HookedMessages++;
    return 0;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TEST(Window, BaseProcedure)
{
    RecordingWindow w;
    EXPECT_EQ(1, w.Creates);
    EXPECT_EQ(0, w.DeferredCreates);
    Pump();
    EXPECT_EQ(1, w.DeferredCreates);

    w.MessageHook = CountingHook;
    HookedMessages = 0;
    int id = 0;
    EXPECT_EQ(0, SendMessageA(w, WMU_GETID, (WPARAM)&id, 0));
    EXPECT_EQ(3000, id);
    EXPECT_EQ(1, SendMessageA(w, WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(0, SendMessageA(w, WM_HELP, 0, 0));  // no help loaded
    EXPECT_EQ(3, HookedMessages);

    // The end of the session closes the window (the default close destroys it).
    EXPECT_EQ(0, SendMessageA(w, WM_ENDSESSION, TRUE, 0));
    EXPECT_NE(nullptr, w.hWnd);
    Pump();
    EXPECT_EQ(nullptr, w.hWnd);
    EXPECT_EQ(nullptr, w.MessageHook);
}

TEST(Window, WrapLearnsTheId)
{
    WINDOW top(WS_OVERLAPPEDWINDOW, "top", 0, 0, 100, 100, nullptr, 1000);
    WINDOW child(WS_CHILD, "child", 0, 0, 10, 10, top.hWnd, 0);
    child.Id = 55;  // its platform id is 0, so only WMU_GETID can tell
    RecordingDialog dlg;
    struct {
        const char *what;
        HWND hwnd;
        int id;
    } cases[] = {
        {"top-level window", top.hWnd, 1000},
        {"child with platform id 0", child.hWnd, 55},
        {"dialog", dlg.hWnd, IDD_TEST},
        {"dialog item", GetDlgItem(dlg, IDC_EDIT1), IDC_EDIT1},
        {"null handle", nullptr, -1},
    };
    for (auto &c : cases) {
        WINDOW w(c.hwnd);
        EXPECT_EQ(c.id, w.Id) << c.what;
        EXPECT_FALSE(w.AutoDestroy) << c.what;
    }
    EXPECT_EQ(dlg.hWnd, CONTROL(dlg, -1).hWnd);
    EXPECT_EQ(IDC_CHECK, CONTROL(dlg, IDC_CHECK).Id);
}

TEST(Window, OnlyCreatedWindowsAreDestroyedWithTheObject)
{
    HWND h;
    {
        WINDOW w(WS_OVERLAPPEDWINDOW, "mine", 0, 0, 100, 100, nullptr, 7);
        h = w.hWnd;
        EXPECT_TRUE(w.AutoDestroy);
        { WINDOW borrowed(h); }
        EXPECT_TRUE(IsWindow(h));
    }
    EXPECT_FALSE(IsWindow(h));

    {
        RecordingDialog dlg;
        h = dlg.hWnd;
        EXPECT_FALSE(dlg.AutoDestroy);
    }
    EXPECT_FALSE(IsWindow(h));

    WINDOW empty;
    EXPECT_EQ(0, empty.Destroy());
    WINDOW w(WS_OVERLAPPEDWINDOW, "x", 0, 0, 100, 100, nullptr, 7);
    EXPECT_NE(0, w.Destroy());
    EXPECT_EQ(nullptr, w.hWnd);
}

TEST(Window, ObjectForgetsAWindowDestroyedOutsideIt)
{
    WINDOW w(WS_OVERLAPPEDWINDOW, "gone", 0, 0, 100, 100, nullptr, 7);
    DestroyWindow(w.hWnd);
    EXPECT_EQ(nullptr, w.hWnd);
}

TEST(Window, Texts)
{
    WINDOW w(WS_OVERLAPPEDWINDOW, "", 0, 0, 100, 100, nullptr, 7);
    EXPECT_EQ("", Text(w.GetText()));
    std::string longtext(5000, 'q');
    w.SetText(longtext.c_str());
    EXPECT_EQ(longtext, Text(w.GetText()));
    EXPECT_EQ("", Text(WINDOW().GetText()));
}

TEST(Window, RectanglesAndMoves)
{
    WINDOW top(WS_POPUP, "top", 100, 100, 300, 200, nullptr, 7);
    WINDOW child(WS_CHILD, "child", 10, 20, 30, 40, top.hWnd, 8);
    RECT r = child.GetRect();
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(40, r.right);
    EXPECT_EQ(60, r.bottom);
    r = top.GetRect();
    EXPECT_EQ(100, r.left);
    EXPECT_EQ(300, r.right - r.left);

    child.Move(5, 6, -1, -1);
    r = child.GetRect();
    EXPECT_EQ(5, r.left);
    EXPECT_EQ(30, r.right - r.left);
    EXPECT_EQ(40, r.bottom - r.top);
    child.Move(5, 6, 50, -1);
    r = child.GetRect();
    EXPECT_EQ(50, r.right - r.left);
    EXPECT_EQ(40, r.bottom - r.top);

    RECT work = WorkArea();
    r = WINDOW().GetRect();
    EXPECT_EQ(work.right, r.right);
    EXPECT_EQ(work.bottom, r.bottom);

    RECT c = child.GetClientRect();
    EXPECT_EQ(50, c.right);
}

TEST(Window, Center)
{
    RECT work = WorkArea();
    WINDOW ref(WS_POPUP | WS_VISIBLE, "ref", 100, 100, 400, 300, nullptr, 7);
    WINDOW w(WS_POPUP, "w", 0, 0, 200, 100, nullptr, 8);
    w.Center(ref.hWnd);
    RECT r = w.GetRect();
    EXPECT_EQ(200, r.left);
    EXPECT_EQ(200, r.top);
    EXPECT_EQ(200, r.right - r.left);

    // Near the work area's corner the window is kept inside it.
    ref.Move(work.right - 100, work.bottom - 50, 100, 50);
    w.Center(ref.hWnd);
    r = w.GetRect();
    EXPECT_EQ(work.right, r.right);
    EXPECT_EQ(work.bottom, r.bottom);

    // An invisible reference: the work area.
    ShowWindow(ref.hWnd, SW_HIDE);
    w.Center(ref.hWnd);
    r = w.GetRect();
    EXPECT_EQ(work.left + (work.right - work.left - 200) / 2, r.left);

    WINDOW big(WS_POPUP, "big", 0, 0, 5000, 5000, nullptr, 9);
    big.Center(nullptr);
    EXPECT_EQ(0, big.GetRect().left);

    ReportCapture reports;
    WINDOW parent(WS_POPUP | WS_VISIBLE, "p", 0, 0, 300, 300, nullptr, 10);
    WINDOW kid(WS_CHILD | WS_VISIBLE, "k", 0, 0, 30, 30, parent.hWnd, 11);
    parent.Center(kid.hWnd);
    EXPECT_EQ(std::vector<std::string>{"!is_child|<null>"}, reports.Summary());
}

TEST(Window, ButtonKinds)
{
    WINDOW top(WS_POPUP, "top", 0, 0, 300, 300, nullptr, 7);
    struct {
        const char *cls;
        DWORD style;
        BOOL push, radio;
    } cases[] = {
        {"Button", BS_PUSHBUTTON, TRUE, FALSE},     {"Button", BS_DEFPUSHBUTTON, TRUE, FALSE},
        {"button", BS_USERBUTTON, TRUE, FALSE},     {"Button", BS_CHECKBOX, FALSE, FALSE},
        {"Button", BS_AUTOCHECKBOX, FALSE, FALSE},  {"Button", BS_RADIOBUTTON, FALSE, TRUE},
        {"BUTTON", BS_AUTORADIOBUTTON, FALSE, TRUE}, {"Button", BS_GROUPBOX, FALSE, FALSE},
        {"Static", 0, FALSE, FALSE},
    };
    for (auto &c : cases) {
        CONTROL b(c.cls, c.style, "b", 0, 0, 50, 20, top.hWnd, 100);
        EXPECT_EQ(c.push, WINDOW::IsPushButton(b)) << c.cls << " " << c.style;
        EXPECT_EQ(c.radio, WINDOW::IsRadioButton(b)) << c.cls << " " << c.style;
    }
    EXPECT_FALSE(WINDOW::IsPushButton(nullptr));
}

TEST(Window, MakeFont)
{
    HDC hdc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
    DeleteDC(hdc);
    struct {
        const char *face;
        int points;
        BOOL bold, italic;
    } cases[] = {{"MS Sans Serif", 10, FALSE, FALSE}, {"Arial", 12, TRUE, TRUE}, {"Courier New", 7, FALSE, TRUE}};
    for (auto &c : cases) {
        HFONT f = WINDOW::MakeFont(c.face, c.points, c.bold, c.italic);
        LOGFONTA lf;
        ASSERT_TRUE(GetObjectA(f, sizeof(lf), &lf));
        EXPECT_EQ(-MulDiv(c.points, dpi, 72), lf.lfHeight) << c.face;
        EXPECT_EQ(c.bold ? 700 : 400, lf.lfWeight) << c.face;
        EXPECT_EQ(c.italic ? 1 : 0, lf.lfItalic) << c.face;
        EXPECT_STREQ(c.face, lf.lfFaceName);
        DeleteObject(f);
    }
    std::string face(40, 'F');
    HFONT f = WINDOW::MakeFont(face.c_str(), 10, FALSE, FALSE);
    LOGFONTA lf;
    GetObjectA(f, sizeof(lf), &lf);
    EXPECT_EQ(std::string(31, 'F'), lf.lfFaceName);
    DeleteObject(f);
}

// What ends a modal dialog, posted before the loop runs.
TEST(Dialog, RunModalEndings)
{
    struct {
        const char *what;
        UINT msg;
        int button;  // BM_CLICK target, or 0
        int value;   // End value for WMU_END
        int result;
    } cases[] = {
        {"End", WMU_END, 0, 1234, 1234},
        {"push button", BM_CLICK, IDC_END, 0, IDC_END},
        {"OK", BM_CLICK, IDOK, 0, IDOK},
        {"Cancel", BM_CLICK, IDCANCEL, 0, 0},
        {"close box", WM_CLOSE, 0, 0, 2},
    };
    WINDOW owner(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "owner", 0, 0, 200, 200, nullptr, 7);
    for (auto &c : cases) {
        RecordingDialog dlg(IDD_TEST, owner.hWnd);
        if (c.msg == WMU_END)
            dlg.End(c.value);
        else if (c.msg == BM_CLICK)
            PostMessageA(GetDlgItem(dlg, c.button), BM_CLICK, 0, 0);
        else
            PostMessageA(dlg, c.msg, 0, 0);
        EXPECT_EQ(c.result, dlg.RunModal()) << c.what;
        EXPECT_TRUE(IsWindow(dlg.hWnd)) << c.what;
        EXPECT_FALSE(IsWindowVisible(dlg.hWnd)) << c.what;
        EXPECT_TRUE(IsWindowEnabled(owner.hWnd)) << c.what;
        EXPECT_EQ(1, dlg.DeferredInits) << c.what;
        EXPECT_FALSE(dlg.Interrupted) << c.what;
    }
}

TEST(Dialog, HelpButtonDoesNotEnd)
{
    RecordingDialog dlg;
    PostMessageA(GetDlgItem(dlg, IDC_HELPBTN), BM_CLICK, 0, 0);
    dlg.End(77);
    EXPECT_EQ(77, dlg.RunModal());
    std::pair<int, int> help(IDC_HELPBTN, BN_CLICKED);
    EXPECT_NE(dlg.Commands.end(), std::find(dlg.Commands.begin(), dlg.Commands.end(), help));
}

// Ctrl+Tab goes to the dialog itself (a wizard turns pages with it); plain Tab moves the focus.
TEST(Dialog, CtrlTabReachesTheDialog)
{
    for (BOOL ctrl : {TRUE, FALSE}) {
        RecordingDialog dlg;
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageA(GetDlgItem(dlg, IDC_EDIT1), WM_KEYDOWN, VK_TAB, 1);
        dlg.End(1);
        EXPECT_EQ(1, dlg.RunModal());
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        EXPECT_EQ(ctrl ? 1 : 0, dlg.TabKeys) << ctrl;
    }
}

TEST(Dialog, QuitEndsTheLoopAndIsPassedOn)
{
    RecordingDialog dlg;
    PostQuitMessage(5);
    EXPECT_EQ(0, dlg.RunModal());
    EXPECT_TRUE(dlg.Interrupted);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(5u, msg.wParam);
}

TEST(Dialog, EndReachingAnotherLoopIsKept)
{
    RecordingDialog outer;
    RecordingDialog inner(IDD_SMALL, outer.hWnd);
    outer.Inner = &inner;
    PostMessageA(GetDlgItem(outer, IDC_ACTION), BM_CLICK, 0, 0);
    EXPECT_EQ(42, outer.RunModal());
    EXPECT_EQ(5, outer.InnerResult);
}

TEST(Dialog, MissingTemplateIsReported)
{
    ReportCapture reports;
    DIALOG dlg(4711, nullptr);
    EXPECT_EQ(nullptr, dlg.hWnd);
    EXPECT_EQ(std::vector<std::string>{"this->hWnd|4711"}, reports.Summary());
    EXPECT_EQ(0, dlg.RunModal());
}

TEST(Controls, SetCheckNotifiesAsAClick)
{
    RecordingDialog dlg;
    CONTROL check(dlg, IDC_CHECK);
    dlg.Commands.clear();
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, check.GetCheck());
    check.SetCheck(BST_UNCHECKED);
    EXPECT_EQ(BST_UNCHECKED, check.GetCheck());
    std::vector<std::pair<int, int>> expected = {{IDC_CHECK, 0}, {IDC_CHECK, 0}};
    EXPECT_EQ(expected, dlg.Commands);
}

TEST(Controls, ListAndComboBoxOperations)
{
    RecordingDialog dlg;
    for (int id : {IDC_LIST, IDC_COMBO}) {
        LISTCONTROL l(dlg, id);
        EXPECT_EQ(id == IDC_LIST, l.IsListBox);
        l.AddString("Banana");
        l.AddString("Cherry");
        l.InsertString("Apple", 0);
        EXPECT_EQ(3, l.GetCount());
        EXPECT_EQ("Apple", Text(l.GetItemText(0)));
        EXPECT_EQ(1, l.FindString("bAN"));
        EXPECT_EQ(-1, l.FindString("Date"));
        EXPECT_EQ(-1, l.GetSelection(0));
        EXPECT_EQ("", Text(l.GetItemText(-1)));
        dlg.Commands.clear();
        l.SetSelection(2, TRUE);
        EXPECT_EQ(2, l.GetSelection(0));
        EXPECT_EQ(-1, l.GetSelection(1));
        EXPECT_EQ("Cherry", Text(l.GetItemText(-1)));
        l.SetSelection(2, FALSE);
        EXPECT_EQ(-1, l.GetSelection(0));
        std::vector<std::pair<int, int>> expected = {{id, 1}, {id, 1}};
        EXPECT_EQ(expected, dlg.Commands);
        l.ResetContent();
        EXPECT_EQ(0, l.GetCount());
    }
}

TEST(Controls, MultipleSelectionList)
{
    RecordingDialog dlg;
    LISTCONTROL l(dlg, IDC_MULTILIST);
    for (const char *s : {"a", "b", "c", "d"})
        l.AddString(s);
    l.SetSelection(1, TRUE);
    l.SetSelection(3, TRUE);
    EXPECT_EQ(1, l.GetSelection(0));
    EXPECT_EQ(3, l.GetSelection(1));
    EXPECT_EQ(-1, l.GetSelection(2));
    EXPECT_EQ("b", Text(l.GetItemText(-1)));
    l.SetSelection(1, FALSE);
    EXPECT_EQ(3, l.GetSelection(0));
    EXPECT_EQ(-1, l.GetSelection(1));
}

TEST(Controls, UpDownRange)
{
    RecordingDialog dlg;
    HWND edit = GetDlgItem(dlg, IDC_SPINEDIT);
    CONTROL spin(UPDOWN_CLASSA, WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, "", 0, 0, 0, 0, dlg, 65400);
    SendMessageA(spin, UDM_SETBUDDY, (WPARAM)edit, 0);
    struct {
        int lwr, upr;
        int limit;
        const char *report;
    } cases[] = {
        {-5, 120, 3, nullptr},    {0, 9, 1, nullptr},          {-100, -5, 1, nullptr},
        {0, 32767, 5, nullptr},   {0, 65535, 5, "upr<=32767|65535"}, {-40000, 10, 2, "lwr>=-32767|-40000"},
    };
    for (auto &c : cases) {
        ReportCapture reports;
        spin.SetRange(c.lwr, c.upr);
        EXPECT_EQ(c.limit, (int)SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)) << c.lwr << ".." << c.upr;
        std::vector<std::string> expected;
        if (c.report)
            expected.push_back(c.report);
        EXPECT_EQ(expected, reports.Summary()) << c.lwr << ".." << c.upr;
    }
    spin.SetRange(-5, 120);
    LRESULT range = SendMessageA(spin, UDM_GETRANGE, 0, 0);
    EXPECT_EQ(120, (short)LOWORD(range));
    EXPECT_EQ(-5, (short)HIWORD(range));
    spin.SetPos(-3);
    EXPECT_EQ(-3, spin.GetPos());
    spin.SetPos(77);
    EXPECT_EQ(77, spin.GetPos());
}

TEST(Controls, ProgressBar)
{
    RecordingDialog dlg;
    PROGRESS bar(dlg, 500);
    ASSERT_TRUE(bar.hWnd);
    EXPECT_EQ(bar.hWnd, GetDlgItem(dlg, 500));
    EXPECT_TRUE(GetWindowLongA(bar, GWL_STYLE) & WS_VISIBLE);
    RECT r = bar.GetRect();
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(10, r.right - r.left);
    EXPECT_EQ(10, r.bottom - r.top);
    EXPECT_EQ(0, (int)SendMessageA(bar, PBM_GETRANGE, TRUE, 0));
    EXPECT_EQ(100, (int)SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
    bar.SetPos(40);
    EXPECT_EQ(40, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
}

// The bar takes the place and the id of the template's stand-in, or the fallback's place.
TEST(Controls, ProgressBarInPlaceOfItsStandIn)
{
    struct Case {
        bool standin;
        RECT expect;
    };
    const Case cases[] = {{true, {12, 20, 12 + 150, 20 + 9}}, {false, {0, 0, 100, 10}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.standin);
        RecordingDialog dlg;
        HWND standin = nullptr;
        if (c.standin)
            standin = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 12, 20, 150, 9, dlg, (HMENU)(INT_PTR)901,
                                      nullptr, nullptr);
        PROGRESS bar(dlg, 901, RECT{0, 0, 100, 10});
        ASSERT_TRUE(bar.hWnd);
        EXPECT_EQ(bar.hWnd, GetDlgItem(dlg, 901));
        if (standin) {
            EXPECT_FALSE(IsWindow(standin));
        }
        RECT r;
        GetWindowRect(bar, &r);
        MapWindowPoints(nullptr, dlg, (POINT *)&r, 2);
        EXPECT_EQ(c.expect.left, r.left);
        EXPECT_EQ(c.expect.top, r.top);
        EXPECT_EQ(c.expect.right, r.right);
        EXPECT_EQ(c.expect.bottom, r.bottom);
        EXPECT_EQ(100, (int)SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
    }
}

TEST(Controls, FailedCreationIsReported)
{
    ReportCapture reports;
    CONTROL c("NoSuchClassAnywhere", 0, "x", 0, 0, 10, 10, nullptr, 12);
    EXPECT_EQ(nullptr, c.hWnd);
    EXPECT_EQ(std::vector<std::string>{"this->hWnd|NoSuchClassAnywhere 12"}, reports.Summary());
}

}  // namespace
