// Puts the small toolkit services on the screen for the black-box tests, entered through
// the frame with the language library beside it. One command per run; what it saw goes
// to result.txt in the program directory:
//   box info|error|ask TEXT              -> result=<AskYesNo>
//   notice KEY VALUE TEXT                -> shown=0|1 (runs until the notice is closed)
//   start wait|waitquoted|nowait PATH ARGS WORKDIR TITLE   ("-" for null) -> rc=N
//   filedialog MODE INITIAL [FILTER]     -> result=<path>|<null>
//   help FILE [CONTEXT...]               -> ids=N:list, show N=0|1
//   print FILE [default|dialog [DOCUMENT]] -> printed=0|1
//   browse START TITLE                   -> folder=<edit text> value=<returned value>
//   opendoc DOCUMENT                     -> value=<returned value>
#include <windows.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/frame/app.h"
#include "corvid/base/strings.h"
#include "corvid/ui/winhelp.h"
#include "corvid/ui/winmisc.h"
#include "corvid/ui/winprint.h"
#include "demoargs.h"

static int Box(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    STRING text = Unescape(argv[3]);
    if (strcmp(argv[2], "info") == 0)
        InfoBox(nullptr, nullptr, text.Buffer);
    else if (strcmp(argv[2], "error") == 0)
        ErrorBox(nullptr, nullptr, text.Buffer);
    else
        Result("result=%d", AskYesNo(nullptr, nullptr, text.Buffer));
    return 0;
}

static int Notice(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    STRING text = Unescape(argv[4]);
    HWND notice = ShowNotice(nullptr, "Arvex Service", text.Buffer, Arg(argv[2]), Arg(argv[3]));
    Result("shown=%d", notice != nullptr);
    // A close sent from another process is handled inside the wait and posts nothing.
    while (notice && IsWindow(notice)) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
    }
    return 0;
}

static int Start(int argc, char **argv)
{
    if (argc < 7)
        return 2;
    BOOL wait = strncmp(argv[2], "wait", 4) == 0;
    STRING path(argv[3]);
    if (strcmp(argv[2], "waitquoted") == 0)
        path.Format("\"%s\"", argv[3]);
    HANDLE go = nullptr, done = nullptr;
    if (!wait) {
        go = CreateEventA(nullptr, TRUE, FALSE, "winmiscdemo-go");
        done = CreateEventA(nullptr, TRUE, FALSE, "winmiscdemo-done");
    }
    int rc = StartProgram(path.Buffer, Arg(argv[4]), Arg(argv[5]), Arg(argv[6]), wait);
    Result("rc=%d", rc);
    if (!wait) {
        SetEvent(go);
        if (rc)
            WaitForSingleObject(done, 60000);
        CloseHandle(go);
        CloseHandle(done);
    }
    return 0;
}

static int FileDlg(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    STRING filter;
    if (argc > 4 && Arg(argv[4]))
        filter = Unescape(argv[4]);
    const char *chosen = FileDialog(nullptr, "Pick", Arg(argv[3]), atoi(argv[2]), filter.Buffer);
    Result("result=%s", chosen ? chosen : "<null>");
    return 0;
}

static int Help(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    HelpFile.SetFile(argv[2]);
    STRING ids;
    ids.Format("ids=%d:", HelpFile.NumHelpIds);
    for (int i = 0; i < HelpFile.NumHelpIds; i++)
        ids.AppendFormat(i ? ",%d" : "%d", HelpFile.HelpIds[i]);
    Result("%s", ids.Buffer);
    for (int i = 3; i < argc && argv[i][0] != '/'; i++)
        Result("show %s=%d", argv[i], HelpFile.ShowContext(atoi(argv[i])));
    return 0;
}

static int Print(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    STRING text;
    if (!text.Load(argv[2], "rb"))
        return 3;
    PRINTER printer;
    BOOL usedefault = !(argc > 3 && strcmp(argv[3], "dialog") == 0);
    const char *document = argc > 4 ? argv[4] : "ORDER";
    if (!printer.ChoosePrinter(nullptr, nullptr, nullptr, -1, nullptr, usedefault)) {
        Result("printed=%d", 0);
        return 0;
    }
    printer.SetFont("Courier New", 12, FALSE, FALSE);
    printer.SetMargins(25, 25, 15, 20);
    printer.StartDocument(document, FALSE);
    printer.NewPage();
    printer.Print(text.Buffer, text.StrLen);
    printer.EndDocument();
    Result("printed=%d", 1);
    return 0;
}

// The push-button actions on a host window with the folder edit (id 100) they work on.
static int Browse(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExA(0, "EDIT", argv[2], WS_CHILD, 0, 0, 90, 20, host, (HMENU)100, nullptr, nullptr);
    STRING value = BrowseFolderAction(100, host, STRING(argv[3]));
    char folder[MAX_PATH] = "";
    GetDlgItemTextA(host, 100, folder, sizeof folder);
    Result("folder=%s", folder);
    Result("value=%s", value.Buffer);
    DestroyWindow(host);
    return 0;
}

static int OpenDoc(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    Result("value=%s", OpenDocumentAction(0, nullptr, STRING(argv[2])).Buffer);
    return 0;
}

int ProgramMain(int argc, char **argv)
{
    App.LoadLanguageLibrary(argv[0], "setup", "1.00");
    if (argc < 2)
        return 2;
    const char *cmd = argv[1];
    if (strcmp(cmd, "box") == 0)
        return Box(argc, argv);
    if (strcmp(cmd, "notice") == 0)
        return Notice(argc, argv);
    if (strcmp(cmd, "start") == 0)
        return Start(argc, argv);
    if (strcmp(cmd, "filedialog") == 0)
        return FileDlg(argc, argv);
    if (strcmp(cmd, "help") == 0)
        return Help(argc, argv);
    if (strcmp(cmd, "print") == 0)
        return Print(argc, argv);
    if (strcmp(cmd, "browse") == 0)
        return Browse(argc, argv);
    if (strcmp(cmd, "opendoc") == 0)
        return OpenDoc(argc, argv);
    return 2;
}
