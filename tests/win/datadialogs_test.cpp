// Bindings, dependency rules and the modal data dialog on the test templates.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvid/ui/datadialogs.h"
#include "corvid/base/dynarray.h"
#include "corvid/base/arvex.h"
#include "corvid/ui/wincontrols.h"
#include "tests/unit/report_capture.h"
#include "toolkit_test.h"

namespace {

std::string Text(const STRING &s) { return s.Buffer ? s.Buffer : "<NULL>"; }

std::string ControlText(HWND dlg, int id) { return Text(CONTROL(dlg, id).GetText()); }

void SetControlText(HWND dlg, int id, const char *text) { SetDlgItemTextA(dlg, id, text); }

void Click(HWND dlg, int id) { SendMessageA(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

BOOL Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)); }

BOOL Visible(HWND dlg, int id) { return (GetWindowLongA(GetDlgItem(dlg, id), GWL_STYLE) & WS_VISIBLE) != 0; }

BOOL EndPosted(HWND dlg)
{
    MSG msg;
    return PeekMessageA(&msg, dlg, WMU_END, WMU_END, PM_REMOVE);
}

TEST(Bindings, EditTransfersText)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    STRING name("Alice"), none;
    dlg.AddBinding(new EDITBINDING(IDC_EDIT1, &name, 1024));
    dlg.AddBinding(new EDITBINDING(IDC_EDIT2, &none, 8));
    dlg.ToControls();
    HWND e = GetDlgItem(dlg, IDC_EDIT1);
    EXPECT_EQ("Alice", ControlText(dlg, IDC_EDIT1));
    EXPECT_EQ("", ControlText(dlg, IDC_EDIT2));
    EXPECT_EQ(1024, (int)SendMessageA(e, EM_GETLIMITTEXT, 0, 0));
    EXPECT_EQ(8, (int)SendMessageA(GetDlgItem(dlg, IDC_EDIT2), EM_GETLIMITTEXT, 0, 0));
    EXPECT_TRUE(GetWindowLongA(e, GWL_STYLE) & ES_AUTOHSCROLL);
    DWORD from = 0, to = 0;
    SendMessageA(e, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    EXPECT_EQ(0u, from);
    EXPECT_EQ(5u, to);

    SetControlText(dlg, IDC_EDIT1, "Bob");
    dlg.FromControls();
    EXPECT_EQ("Bob", Text(name));
    EXPECT_EQ("", Text(none));

    SetControlText(dlg, IDC_EDIT1, "Carol");
    dlg.Discard();
    dlg.FromControls();
    EXPECT_EQ("Bob", Text(name));
}

TEST(Bindings, SpinMakesItsUpDownOnce)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    // A control holding 65000 already: the next free id is taken.
    CONTROL taken("Static", 0, "", 0, 0, 1, 1, dlg, 65000);
    STRING count("42"), other("7");
    dlg.AddBinding(new SPINBINDING(IDC_SPINEDIT, &count, -5, 120));
    dlg.AddBinding(new SPINBINDING(IDC_SPINEDIT2, &other, 0, 9));
    dlg.ToControls();
    HWND spin = GetDlgItem(dlg, 65001);
    ASSERT_TRUE(spin);
    EXPECT_TRUE(GetDlgItem(dlg, 65002));
    EXPECT_EQ(GetDlgItem(dlg, IDC_SPINEDIT), (HWND)SendMessageA(spin, UDM_GETBUDDY, 0, 0));
    EXPECT_EQ("42", ControlText(dlg, IDC_SPINEDIT));
    EXPECT_EQ(3, (int)SendMessageA(GetDlgItem(dlg, IDC_SPINEDIT), EM_GETLIMITTEXT, 0, 0));
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dlg, IDC_SPINEDIT), GWL_STYLE) & ES_NUMBER);

    SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(99, 0));
    dlg.FromControls();
    EXPECT_EQ("99", Text(count));
    EXPECT_EQ("7", Text(other));

    dlg.ToControls();
    EXPECT_EQ(nullptr, GetDlgItem(dlg, 65003));
    EXPECT_EQ("99", ControlText(dlg, IDC_SPINEDIT));
}

TEST(Bindings, SpinDestructorRemovesTheUpDown)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    STRING count("3");
    {
        SPINBINDING spin(IDC_SPINEDIT, &count, 0, 10);
        spin.ToControl(dlg);
        ASSERT_TRUE(GetDlgItem(dlg, 65000));
    }
    EXPECT_EQ(nullptr, GetDlgItem(dlg, 65000));
}

TEST(Bindings, SpinWithoutFreeIdIsReported)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    std::vector<CONTROL *> fillers;
    for (int id = 65000; id < 65500; id++)
        fillers.push_back(new CONTROL("Static", 0, "", 0, 0, 1, 1, dlg, id));
    STRING count("3");
    ReportCapture reports;
    SPINBINDING spin(IDC_SPINEDIT, &count, 0, 10);
    spin.ToControl(dlg);
    EXPECT_EQ(std::vector<std::string>{"IdSpin<65500|312"}, reports.Summary());
    EXPECT_EQ(nullptr, spin.hSpin);
    for (CONTROL *c : fillers)
        delete c;
}

TEST(Bindings, RadioGroupSharesOneValue)
{
    struct {
        const char *value;
        int checked0, checked1;
        int click;  // button clicked before reading back, or 0
        const char *after;
    } cases[] = {
        {"0", 1, 0, 0, "0"}, {"1", 0, 1, 0, "1"}, {"7", 0, 0, 0, "7"}, {"7", 0, 0, IDC_RADIO1, "1"},
        {"1", 0, 1, IDC_RADIO0, "0"}, {nullptr, 1, 0, 0, "0"},
    };
    for (auto &c : cases) {
        DATADIALOG dlg(IDD_TEST, nullptr);
        STRING v;
        if (c.value)
            v = c.value;
        dlg.AddBinding(new RADIOBINDING(IDC_RADIO0, &v, 0));
        dlg.AddBinding(new RADIOBINDING(IDC_RADIO1, &v, 1));
        dlg.ToControls();
        EXPECT_EQ(c.checked0, CONTROL(dlg, IDC_RADIO0).GetCheck()) << (c.value ? c.value : "NULL");
        EXPECT_EQ(c.checked1, CONTROL(dlg, IDC_RADIO1).GetCheck()) << (c.value ? c.value : "NULL");
        if (c.click)
            Click(dlg, c.click);
        dlg.FromControls();
        EXPECT_EQ(c.after, Text(v)) << (c.value ? c.value : "NULL");
    }
}

TEST(Bindings, ListWithAndWithoutItems)
{
    DYNARRAY items(STRING("Red|Green|Blue"), "|");
    struct {
        int id;
        BOOL withitems;
        const char *value;
        int selected;
        const char *back;
    } cases[] = {
        {IDC_LIST, TRUE, "green", 1, "Green"}, {IDC_LIST, TRUE, "Gr", -1, ""},
        {IDC_LIST, FALSE, "bl", 2, "Blue"},    {IDC_LIST, FALSE, "Purple", -1, ""},
        {IDC_COMBO, TRUE, "BLUE", 2, "Blue"},  {IDC_COMBO, FALSE, "r", 0, "Red"},
        {IDC_COMBO, FALSE, "x", -1, ""},       {IDC_MULTILIST, TRUE, "Red", 0, "Red"},
    };
    for (auto &c : cases) {
        DATADIALOG dlg(IDD_TEST, nullptr);
        LISTCONTROL list(dlg, c.id);
        if (!c.withitems) {
            for (const char *s : {"Red", "Green", "Blue"})
                list.AddString(s);
        }
        STRING v(c.value);
        LISTBINDING *b = new LISTBINDING(c.id, &v);
        if (c.withitems)
            b->SetItems(&items);
        dlg.AddBinding(b);
        dlg.ToControls();
        EXPECT_EQ(3, list.GetCount()) << c.id << " " << c.value;
        EXPECT_EQ(c.selected, list.GetSelection(0)) << c.id << " " << c.value;
        dlg.FromControls();
        EXPECT_EQ(c.back, Text(v)) << c.id << " " << c.value;
    }
}

TEST(Bindings, MissingControlsAreReported)
{
    DATADIALOG dlg(IDD_SMALL, nullptr);
    STRING v("1");
    DYNARRAY items(STRING("a|b"), "|");
    dlg.AddBinding(new EDITBINDING(901, &v, 10));
    dlg.AddBinding(new SPINBINDING(902, &v, 0, 10));
    dlg.AddBinding(new RADIOBINDING(903, &v, 1));
    LISTBINDING *lb = new LISTBINDING(904, &v);
    lb->SetItems(&items);
    dlg.AddBinding(lb);
    ReportCapture reports;
    dlg.ToControls();
    std::vector<std::string> expected = {"e.Hwnd()|901", "e.Hwnd()|902", "radio.Hwnd()|903", "lb.Hwnd()|904"};
    EXPECT_EQ(expected, reports.Summary());
    EXPECT_EQ("1", Text(v));
}

STRING Append(intptr_t userdata, HWND dialog, STRING value)
{
    char tail[64];
    wsprintfA(tail, "+%d%s", (int)userdata, IsWindow(dialog) ? "w" : "-");
    value.Append(tail);
    return value;
}

TEST(Bindings, PushButtonRunsItsAction)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    STRING v("v"), helped("h");
    dlg.AddBinding(new PUSHBINDING(IDC_ACTION, &v, Append, 3));
    dlg.AddBinding(new PUSHBINDING(IDC_HELPBTN, &helped, Append, 4));
    dlg.ToControls();
    Click(dlg, IDC_ACTION);
    Click(dlg, IDC_ACTION);
    EXPECT_FALSE(EndPosted(dlg));
    EXPECT_EQ("v", Text(v));
    dlg.FromControls();
    EXPECT_EQ("v+3w+3w", Text(v));

    // Button 9 is help: its binding never runs, and the dialog is not ended.
    Click(dlg, IDC_HELPBTN);
    dlg.FromControls();
    EXPECT_EQ("h", Text(helped));
    EXPECT_FALSE(EndPosted(dlg));
}

TEST(Bindings, PushButtonBoundToAnotherKindIsReported)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    STRING v("v");
    dlg.AddBinding(new EDITBINDING(IDC_END, &v, 10));
    ReportCapture reports;
    Click(dlg, IDC_END);
    EXPECT_EQ(std::vector<std::string>{"this->Magic==0x50555348|1100"}, reports.Summary());
    EXPECT_FALSE(EndPosted(dlg));
}

TEST(Bindings, TablesAreLimitedTo64)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    STRING v;
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(i + 1, dlg.AddBinding(new EDITBINDING(IDC_EDIT1, &v, 5)));
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(i + 1, dlg.AddDependency(IDC_EDIT2, IDC_EDIT1, 0));
    ReportCapture reports;
    EXPECT_EQ(64, dlg.AddBinding(new EDITBINDING(IDC_EDIT1, &v, 5)));
    EXPECT_EQ(64, dlg.AddDependency(IDC_EDIT2, IDC_EDIT1, 0));
    std::vector<std::string> expected = {"this->Howmany < this->Max|301",
                                         "this->DisableItemCount<ARRAYMAX(this->DisableItems)|302 301"};
    EXPECT_EQ(expected, reports.Summary());
}

class RuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        Dir = std::string(dir) + "corvid_rules_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(Dir.c_str(), nullptr);
        File = Dir + "\\file.txt";
        HANDLE h = CreateFileA(File.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
    }
    void TearDown() override
    {
        DeleteFileA(File.c_str());
        RemoveDirectoryA(Dir.c_str());
    }
    std::string Dir, File;
};

TEST_F(RuleTest, EditRules)
{
    std::string missing = Dir + "\\nothing";
    struct {
        std::string text;
        unsigned rule;
        BOOL result;
    } cases[] = {
        {"", 0, FALSE},        {"a", 0, TRUE},          {"", 1, TRUE},          {"a", 1, FALSE},
        {"abc", 2, TRUE},      {"abd", 2, FALSE},       {"abc", 3, FALSE},      {"", 3, TRUE},
        {File, 4, TRUE},       {Dir, 4, TRUE},          {missing, 4, FALSE},    {"", 4, FALSE},
        {File, 5, FALSE},      {missing, 5, TRUE},      {Dir, 6, TRUE},         {File, 6, FALSE},
        {Dir, 7, FALSE},       {File, 7, TRUE},         {"a", DEPEND_HIDE | 0, TRUE},
    };
    for (auto &c : cases) {
        DATADIALOG d(IDD_TEST, nullptr);
        d.AddDependency(IDC_LABEL, IDC_EDIT1, c.rule, "ABC");
        SetControlText(d, IDC_EDIT1, c.text.c_str());
        EXPECT_EQ(c.result, d.EvaluateRule(0)) << c.text << " rule " << c.rule;
    }
}

TEST(Rules, ButtonListAndOtherSources)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    LISTCONTROL list(dlg, IDC_LIST);
    list.AddString("Red");
    list.AddString("Green");
    struct {
        int source;
        unsigned rule;
        int state;  // check state, or list selection
        BOOL result;
        const char *report;
    } cases[] = {
        {IDC_CHECK, 0, 1, TRUE, nullptr},   {IDC_CHECK, 0, 0, FALSE, nullptr},
        {IDC_CHECK, 1, 0, TRUE, nullptr},   {IDC_CHECK, 1, 1, FALSE, nullptr},
        {IDC_RADIO1, 0, 1, TRUE, nullptr},  {IDC_CHECK, 2, 1, FALSE, "FALSE|Button rule 2"},
        {IDC_LIST, 2, 1, TRUE, nullptr},    {IDC_LIST, 2, 0, FALSE, nullptr},
        {IDC_LIST, 2, -1, FALSE, nullptr},  {IDC_LIST, 3, -1, TRUE, nullptr},
        {IDC_LIST, 3, 1, FALSE, nullptr},   {IDC_LIST, 0, 1, FALSE, "FALSE|ListBox rule 0"},
        {IDC_ACTION, 0, 0, FALSE, nullptr}, {IDC_ACTION, 9, 0, FALSE, nullptr},
        {IDC_LABEL, 1, 0, FALSE, nullptr},  {777, 0, 0, FALSE, "(HWND)cdepend|777"},
    };
    for (auto &c : cases) {
        DATADIALOG d(IDD_TEST, nullptr);
        LISTCONTROL l(d, IDC_LIST);
        l.AddString("Red");
        l.AddString("Green");
        d.AddDependency(IDC_EDIT2, c.source, c.rule, "green");
        if (c.source == IDC_LIST)
            SendMessageA(l, LB_SETCURSEL, (WPARAM)c.state, 0);
        else if (c.source != 777)
            SendDlgItemMessageA(d, c.source, BM_SETCHECK, (WPARAM)c.state, 0);
        ReportCapture reports;
        EXPECT_EQ(c.result, d.EvaluateRule(0)) << c.source << " rule " << c.rule;
        std::vector<std::string> expected;
        if (c.report)
            expected.push_back(c.report);
        EXPECT_EQ(expected, reports.Summary()) << c.source << " rule " << c.rule;
    }
}

TEST(Dependencies, AnyConditionKeepsTheControlDisabled)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    STRING text(""), check("0");
    dlg.AddBinding(new EDITBINDING(IDC_EDIT1, &text, 20));
    dlg.AddBinding(new RADIOBINDING(IDC_CHECK, &check, 1));
    dlg.AddDependency(IDC_EDIT2, IDC_CHECK, DEPEND_CHECKED);
    dlg.AddDependency(IDC_EDIT2, IDC_EDIT1, DEPEND_EDIT_EMPTY);
    dlg.ToControls();
    EXPECT_FALSE(Enabled(dlg, IDC_EDIT2));
    struct {
        const char *text;
        BOOL checked;
        BOOL enabled;
    } steps[] = {{"x", FALSE, TRUE}, {"x", TRUE, FALSE}, {"", TRUE, FALSE}, {"", FALSE, FALSE}, {"y", FALSE, TRUE}};
    for (auto &s : steps) {
        if ((CONTROL(dlg, IDC_CHECK).GetCheck() == BST_CHECKED) != (s.checked != FALSE))
            Click(dlg, IDC_CHECK);
        SetControlText(dlg, IDC_EDIT1, s.text);
        EXPECT_EQ(s.enabled, Enabled(dlg, IDC_EDIT2)) << s.text << " " << s.checked;
    }
}

TEST(Dependencies, HideBitContainersAndRadioGroups)
{
    DATADIALOG dlg(IDD_TEST, nullptr);
    dlg.AddDependency(IDC_LABEL, IDC_EDIT1, DEPEND_EDIT_EMPTY | DEPEND_HIDE);
    dlg.AddDependency(IDC_CONTAINER, IDC_EDIT1, DEPEND_EDIT_NOTEMPTY);
    dlg.AddDependency(IDC_EDIT2, IDC_RADIO0, DEPEND_CHECKED);
    SetControlText(dlg, IDC_EDIT1, "");
    EXPECT_FALSE(Visible(dlg, IDC_LABEL));
    EXPECT_TRUE(Enabled(dlg, IDC_LABEL));
    EXPECT_TRUE(Visible(dlg, IDC_CONTAINER));
    SetControlText(dlg, IDC_EDIT1, "a");
    EXPECT_TRUE(Visible(dlg, IDC_LABEL));
    EXPECT_FALSE(Visible(dlg, IDC_CONTAINER));
    EXPECT_TRUE(Enabled(dlg, IDC_CONTAINER));

    // A click on another radio button of the group unchecks the source: re-evaluated too.
    Click(dlg, IDC_RADIO0);
    EXPECT_FALSE(Enabled(dlg, IDC_EDIT2));
    Click(dlg, IDC_RADIO1);
    EXPECT_TRUE(Enabled(dlg, IDC_EDIT2));
}

TEST(Dependencies, ControlsOfAnotherWindow)
{
    DATADIALOG page(IDD_TEST, nullptr);
    DIALOG frame(IDD_SMALL, nullptr);
    page.AddDependency(frame, IDC_END, page, IDC_EDIT1, DEPEND_EDIT_EMPTY);
    SetControlText(page, IDC_EDIT1, "");
    EXPECT_FALSE(Enabled(frame, IDC_END));
    SetControlText(page, IDC_EDIT1, "feedback");
    EXPECT_TRUE(Enabled(frame, IDC_END));
}

// Simulates the user: changes every bound control once the values are in.
class EditingDialog : public MODALDATADIALOG {
public:
    STRING Name{"Alice"}, Count{"5"}, Choice{"0"};
    explicit EditingDialog() : MODALDATADIALOG(IDD_TEST, nullptr)
    {
        AddBinding(new EDITBINDING(IDC_EDIT1, &Name, 20));
        AddBinding(new SPINBINDING(IDC_SPINEDIT, &Count, 0, 100));
        AddBinding(new RADIOBINDING(IDC_RADIO0, &Choice, 0));
        AddBinding(new RADIOBINDING(IDC_RADIO1, &Choice, 1));
    }
    void ToControls() override
    {
        MODALDATADIALOG::ToControls();
        SetControlText(hWnd, IDC_EDIT1, "Bob");
        SendMessageA(GetDlgItem(hWnd, 65000), UDM_SETPOS, 0, MAKELPARAM(17, 0));
        Click(hWnd, IDC_RADIO1);
    }
};

TEST(ModalDataDialog, EndingsDecideWhetherValuesAreStored)
{
    struct {
        const char *what;
        int button;  // clicked, or 0 for the close box, -1 for a quit message
        int result;
        BOOL stored;
    } cases[] = {
        {"Cancel", IDCANCEL, 0, FALSE}, {"close box", 0, 2, TRUE},  {"push button", IDC_END, IDC_END, TRUE},
        {"OK", IDOK, IDOK, TRUE},       {"quit", -1, 0, FALSE},
    };
    for (auto &c : cases) {
        EditingDialog dlg;
        if (c.button > 0)
            PostMessageA(GetDlgItem(dlg, c.button), BM_CLICK, 0, 0);
        else if (c.button == 0)
            PostMessageA(dlg, WM_CLOSE, 0, 0);
        else
            PostQuitMessage(0);
        EXPECT_EQ(c.result, dlg.RunModal()) << c.what;
        EXPECT_EQ(c.stored ? "Bob" : "Alice", Text(dlg.Name)) << c.what;
        EXPECT_EQ(c.stored ? "17" : "5", Text(dlg.Count)) << c.what;
        EXPECT_EQ(c.stored ? "1" : "0", Text(dlg.Choice)) << c.what;
        if (c.button == -1) {
            MSG msg;
            EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        }
    }
}

TEST(ModalDataDialog, RunAgainStoresAgain)
{
    EditingDialog dlg;
    PostMessageA(GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(0, dlg.RunModal());
    EXPECT_EQ("Alice", Text(dlg.Name));
    PostMessageA(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(IDOK, dlg.RunModal());
    EXPECT_EQ("Bob", Text(dlg.Name));
}

}  // namespace
