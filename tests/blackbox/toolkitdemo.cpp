// Puts the window toolkit on the screen for black-box tests. Modes:
//   toolkitdemo data /OUT:file [/LANG:GER]  a modal data dialog; writes its end value and values
//   toolkitdemo windows /OUT:file           two windows without class names
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "corvid/frame/app.h"
#include "corvid/ui/datadialogs.h"
#include "corvid/base/dynarray.h"
#include "corvid/ui/wincontrols.h"
#include "toolkitdemo.h"

namespace {

const char *Value(const STRING &s) { return s.Buffer ? s.Buffer : "<NULL>"; }

STRING AddMark(intptr_t mark, HWND, STRING value)
{
    value.Append((const char *)mark);
    return value;
}

struct DataValues {
    STRING name{"Alice"}, feedback{""}, defaults{"0"}, note{"n"}, comment{""}, colour{"Red"};
    STRING shade{""}, fruit{"ba"}, count{"42"}, size{"1"}, mark{"x"};
};

int RunData(FILE *out)
{
    DataValues v;
    DYNARRAY colours(STRING("Red|Green|Blue"), "|");
    MODALDATADIALOG dlg(App.Language == LANGUAGE_GERMAN ? IDD_DATA_GERMAN : IDD_DATA_ENGLISH, nullptr);
    LISTCONTROL fruit(dlg, IDC_FRUIT);
    fruit.AddString("Apple");
    fruit.AddString("Banana");
    fruit.AddString("Cherry");

    dlg.AddBinding(new EDITBINDING(IDC_NAME, &v.name, 20));
    dlg.AddBinding(new EDITBINDING(IDC_FEEDBACK, &v.feedback, 1024));
    dlg.AddBinding(new RADIOBINDING(IDC_DEFAULTS, &v.defaults, 1));
    dlg.AddBinding(new EDITBINDING(IDC_NOTE, &v.note, 64));
    dlg.AddBinding(new EDITBINDING(IDC_COMMENT, &v.comment, 64));
    LISTBINDING *lb = new LISTBINDING(IDC_COLOURS, &v.colour);
    lb->SetItems(&colours);
    dlg.AddBinding(lb);
    dlg.AddBinding(new EDITBINDING(IDC_SHADE, &v.shade, 64));
    dlg.AddBinding(new LISTBINDING(IDC_FRUIT, &v.fruit));
    dlg.AddBinding(new SPINBINDING(IDC_COUNT, &v.count, -5, 120));
    dlg.AddBinding(new RADIOBINDING(IDC_SMALL, &v.size, 0));
    dlg.AddBinding(new RADIOBINDING(IDC_LARGE, &v.size, 1));
    dlg.AddBinding(new PUSHBINDING(IDC_MARK, &v.mark, AddMark, (intptr_t) "+"));

    dlg.AddDependency(IDC_SEND, IDC_FEEDBACK, DEPEND_EDIT_EMPTY);
    dlg.AddDependency(IDC_NOTE, IDC_DEFAULTS, DEPEND_CHECKED);
    dlg.AddDependency(IDC_COMMENT, IDC_DEFAULTS, DEPEND_CHECKED);
    dlg.AddDependency(IDC_COMMENT, IDC_FEEDBACK, DEPEND_EDIT_EMPTY);
    dlg.AddDependency(IDC_SHADE, IDC_COLOURS, DEPEND_LIST_EQUAL, "green");
    dlg.AddDependency(IDC_BLUEHINT, IDC_COLOURS, DEPEND_LIST_DIFFERS | DEPEND_HIDE, "Blue");

    int rc = dlg.RunModal();

    HWND count = GetDlgItem(dlg, IDC_COUNT);
    HWND spin = GetDlgItem(dlg, 65000);
    fprintf(out, "rc=%d\n", rc);
    fprintf(out, "exists=%d visible=%d\n", IsWindow(dlg) ? 1 : 0, IsWindowVisible(dlg) ? 1 : 0);
    fprintf(out, "spinbuddy=%d\n", spin && (HWND)SendMessageA(spin, UDM_GETBUDDY, 0, 0) == count ? 1 : 0);
    fprintf(out, "spinlimit=%d\n", (int)SendMessageA(count, EM_GETLIMITTEXT, 0, 0));
    fprintf(out, "name=%s\nfeedback=%s\ndefaults=%s\nnote=%s\ncomment=%s\n", Value(v.name), Value(v.feedback),
            Value(v.defaults), Value(v.note), Value(v.comment));
    fprintf(out, "colour=%s\nshade=%s\nfruit=%s\ncount=%s\nsize=%s\nmark=%s\n", Value(v.colour), Value(v.shade),
            Value(v.fruit), Value(v.count), Value(v.size), Value(v.mark));
    return rc;
}

// Wakes the loop below when a window goes, so it can see that both are gone.
LRESULT WakeOnDestroy(HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_DESTROY)
        PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    return 0;
}

int RunWindows(FILE *out)
{
    WINDOW first(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "First window", 20, 20, 300, 200, nullptr, 1000);
    WINDOW second(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Second window", 340, 20, 300, 200, nullptr, 1001);
    first.MessageHook = WakeOnDestroy;
    second.MessageHook = WakeOnDestroy;
    WINDOW wrapped(first.hWnd);
    fprintf(out, "first=%s\nsecond=%s\nfirstid=%d\n", Value(first.GetClassName()), Value(second.GetClassName()),
            wrapped.Id);
    fflush(out);
    MSG msg;
    while ((first.hWnd || second.hWnd) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    fprintf(out, "closed\n");
    return 0;
}

}  // namespace

int ProgramMain(int argc, char **argv)
{
    const char *mode = "";
    const char *outname = nullptr;
    for (int i = 0; i < argc; i++) {
        if (!argv[i])
            continue;
        if (_strnicmp(argv[i], "/OUT:", 5) == 0)
            outname = argv[i] + 5;
        else if (strcmp(argv[i], "data") == 0 || strcmp(argv[i], "windows") == 0)
            mode = argv[i];
    }
    if (!outname)
        return 3;
    FILE *out = fopen(outname, "w");
    if (!out)
        return 3;
    int rc = 3;
    if (strcmp(mode, "data") == 0)
        rc = RunData(out);
    else if (strcmp(mode, "windows") == 0)
        rc = RunWindows(out);
    fclose(out);
    return rc;
}
