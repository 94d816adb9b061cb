#include "setup/uninstall/uninstall.h"

#include <windows.h>
#include <wincrypt.h>
#include <commctrl.h>

#include "corvid/base/arvex.h"
#include "corvid/base/dynarray.h"
#include "corvid/frame/app.h"
#include "corvid/net/email.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/os/thread.h"
#include "corvid/ui/datadialogs.h"
#include "corvid/ui/wincontrols.h"
#include "corvid/ui/winmisc.h"
#include "setup/core/installscope.h"
#include "setup/core/uninstallrules.h"
#include "setup/shared/elevation.h"
#include "setup/shared/hooks.h"
#include "setup/shared/setup.h"
#include "setup/shared/setupdialog.h"
#include "setup/registration/registration.h"
#include "setup/uninstall/uninstallremoval.h"

namespace {

struct UNINSTALLSTATE {
    STRING ProductKey;
    STRING InstallDir;
    STRING Product;
    STRING Caption;
    STRING RemoveAll;
    STRING FeedbackSent;
    STRING FeedbackText;
    STRING FeedbackButton;  // the send button's binding; its action hands back ""
    STRING FeedbackMail;  // the option FEEDBACKMAIL, passed on to the relaunched copy
};

UNINSTALLSTATE U;

// Bound for the relaunched copy's wait for the first instance to end.
const DWORD PARENT_WAIT_MS = 30000;

STRING Text(int number)
{
    STRING s = SETUP::Text(number);
    s.Replace("$PROGRAM", U.Product.Buffer, 1);
    return s;
}

// Language texts in a page's own controls may name the product too.
void ReplaceInControls(HWND page)
{
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char buf[1024];
        int n = GetWindowTextA(c, buf, sizeof(buf));
        if (n > 0 && strstr(buf, "$PROGRAM")) {
            STRING s(buf);
            s.Replace("$PROGRAM", U.Product.Buffer, 1);
            SetWindowTextA(c, s.Buffer);
        }
    }
}

// The engine writes the step texts as they stand; the uninstaller's name the product.
void SetHeader(SETUPDIALOG *frame, int title, int subtitle)
{
    SetWindowTextA(frame->Control(10782), Text(title).Buffer);
    SetWindowTextA(frame->Control(10783), Text(subtitle).Buffer);
}

STRING FeedbackAction(intptr_t source, HWND dialog, STRING value);

void SendFeedback(HWND dialog, int source)
{
    STRING body("");
    if (source) {
        char buf[1025] = "";
        GetDlgItemTextA(dialog, source, buf, sizeof(buf));
        body = buf;
    }
    STRING version = REGISTRATION::Read(U.ProductKey.Buffer, REGISTRATION::VALUE::VERSION);
    STRING setting = REGISTRATION::Read(U.ProductKey.Buffer, REGISTRATION::VALUE::EMAIL);
    if (!setting.StrLen)
        setting = U.FeedbackMail.StrLen ? U.FeedbackMail : STRING(UNINSTALL_DEFAULT_EMAIL);
    STRING recipient, host;
    if (!UNINSTALLRULES::FeedbackTarget(setting.Buffer, recipient, host)) {
        LogPrintf("Uninstall: no feedback mail to \"%s\"\n", setting.Buffer);
        return;
    }
    STRING subject = UNINSTALLRULES::FeedbackSubject(U.Product.Buffer, version.Buffer);
    EMAIL mail("", recipient.Buffer, subject.Buffer, body.Buffer, host.Buffer);
    STRING title = Text(2995).Token(0, "|", TOKEN_NOTNULL);
    mail.SendWithDialog(2090, title.Buffer);
    U.FeedbackSent = "1";
}

STRING FeedbackAction(intptr_t source, HWND dialog, STRING)
{
    SendFeedback(dialog, (int)source);
    return STRING("");
}

int FeedbackPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    SetHeader(frame, 2932, 2933);
    ReplaceInControls(page->hWnd);
    HICON icon = LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(2));
    if (icon)
        SendMessageA(frame->Control(10793), STM_SETICON, (WPARAM)icon, 0);
    page->AddBinding(new EDITBINDING(202, &U.FeedbackText, 1024));
    page->AddBinding(new PUSHBINDING(110, &U.FeedbackButton, FeedbackAction, 202));
    page->AddDependency(110, 202, DEPEND_EDIT_EMPTY);
    // The rule acts on changes; the page starts in the state it describes.
    EnableWindow(GetDlgItem(page->hWnd, 110), U.FeedbackText.StrLen > 0);
    return frame->RunPage(page);
}

int OptionsPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    SetHeader(frame, 2934, 2935);
    ReplaceInControls(page->hWnd);
    U.RemoveAll = "0";
    STRING text = Text(2985) || Text(2986);
    SetDlgItemTextA(page->hWnd, 201, text.Buffer);
    page->AddBinding(new RADIOBINDING(221, &U.RemoveAll, 0));
    page->AddBinding(new RADIOBINDING(222, &U.RemoveAll, 1));
    int rc = frame->RunPage(page);
    while (rc != WIZARD_CANCEL && StrICmp(U.RemoveAll.Buffer, "1", 1) == 0) {
        if (AskYesNo(page->hWnd, U.Caption.Buffer, Text(2999).Buffer)) {
            if (StrICmp(U.FeedbackSent.Buffer, "1", 1) != 0 && AskYesNo(page->hWnd, U.Caption.Buffer, Text(3004).Buffer) &&
                AskYesNo(page->hWnd, U.Caption.Buffer, Text(3001).Buffer))
                SendFeedback(page->hWnd, 0);
            break;
        }
        rc = frame->RunPage(page);
    }
    return rc;
}

struct REMOVALRUN {
    SETUPDIALOG *Frame;
    WIZARDPAGE *Page;
    HWND Bar;
};

DWORD WINAPI RemovalThread(void *arg)
{
    REMOVALRUN *run = (REMOVALRUN *)arg;
    HWND frame = run->Frame->hWnd;
    BOOL removeall = StrICmp(U.RemoveAll.Buffer, "1", 1) == 0;

    UNINSTALLREMOVAL::JOB job;
    job.ProductKey = U.ProductKey;
    job.InstallDir = U.InstallDir;
    job.RemoveAll = removeall;
    UNINSTALLREMOVAL::RESULT result;
    UNINSTALLREMOVAL::Remove(job, result, frame, run->Bar);

    for (int pos = 0; pos <= 100; pos += 5) {
        SendMessageA(run->Bar, PBM_SETPOS, (WPARAM)pos, 0);
        Sleep(50);
    }
    SetWindowTextA(GetDlgItem(frame, 10782), Text(2938).Buffer);
    SetWindowTextA(GetDlgItem(frame, 10783), "");
    HWND page = run->Page->hWnd;
    if (removeall) {
        STRING done = Text(2939);
        if (result.InstallTreeRefused || result.DataTreeRefused) {
            STRING folders = result.RefusedFolders;
            folders.Strip('R', "\n");
            STRING notice = Text(2940);
            STRING formatted;
            formatted.Format(notice.Buffer, folders.Buffer);
            done = formatted;
        }
        SetDlgItemTextA(page, 202, done.Buffer);
        ShowWindow(GetDlgItem(page, 202), SW_SHOW);
        ShowWindow(GetDlgItem(page, 201), SW_HIDE);
    }
    SendMessageA(frame, WMU_SETFOCUS, IDCANCEL, 0);
    EnableWindow(GetDlgItem(frame, WIZARD_BACK), TRUE);
    EnableWindow(GetDlgItem(frame, IDCANCEL), TRUE);
    return 0;
}

int ProgressPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    SetHeader(frame, 2936, 2937);
    ReplaceInControls(page->hWnd);
    PROGRESS bar(page->hWnd, 901, RECT{0, 0, 100, 10});
    EnableWindow(frame->Control(WIZARD_BACK), FALSE);
    EnableWindow(frame->Control(WIZARD_NEXT), FALSE);
    EnableWindow(frame->Control(IDCANCEL), FALSE);
    SendMessageA(frame->hWnd, WMU_SETFOCUS, IDCANCEL, 0);

    REMOVALRUN run = {frame, page, bar.hWnd};
    THREAD thread;
    // Without a thread the work runs here; the page then opens finished.
    if (!thread.Start(RemovalThread, &run))
        RemovalThread(&run);
    int rc = frame->RunPage(page);
    thread.Wait(-1);
    return rc;
}

const WIZARDSTEP UninstallSteps[] = {
    {11, 2932, 2933, 2013, 0, FeedbackPage, 0},
    {12, 2934, 2935, 2014, 0, OptionsPage, 0},
    {7, 2936, 2937, 2015, 0, ProgressPage, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
    {9, 0, 0, 0, 0, nullptr, 0},
};

BOOL RandomBytes(unsigned char *buf, DWORD n)
{
    HCRYPTPROV prov = 0;
    if (!CryptAcquireContextA(&prov, NULL, NULL, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return FALSE;
    BOOL ok = CryptGenRandom(prov, n, buf);
    CryptReleaseContext(prov, 0);
    return ok;
}

// A fresh folder of our own below temp: no one else's setup.exe or setup*.dll is there.
STRING MakePrivateFolder(const STRING &temp)
{
    for (int attempt = 0; attempt < 8; attempt++) {
        unsigned char random[12];
        if (!RandomBytes(random, sizeof(random)))
            break;
        STRING dir = temp || "\\" || UNINSTALLRULES::RelaunchFolderName(random, sizeof(random));
        if (CreateDirectoryA(dir.Buffer, NULL))
            return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return STRING();
}

void RemoveFolderFiles(const STRING &dir, DYNARRAY &copied)
{
    for (int i = 0; i < copied.Count(); i++)
        DeleteFileA(copied.Get(i)->Buffer);
    RemoveDirectoryA(dir.Buffer);
}

// TRUE when the copy in temp was started; the caller then ends.
BOOL Relaunch(const char *programpath)
{
    char temp[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("TEMP", temp, sizeof(temp));
    if (n == 0 || n >= sizeof(temp) || !FILEPATH(temp).IsDirectory())
        return FALSE;
    DYNARRAY files;
    OSYS::ListFiles(U.InstallDir.Buffer, "setup*.dll", &files, FALSE);
    if (files.Count() < 2)
        return FALSE;
    files.Insert(0, STRING(programpath));
    STRING dir = MakePrivateFolder(STRING(temp));
    if (dir.IsNull())
        return FALSE;
    DYNARRAY copied;
    for (int i = 0; i < files.Count(); i++) {
        STRING target = dir || "\\" || FILEPATH(files.Get(i)->Buffer).Name();
        if (!CopyFileA(files.Get(i)->Buffer, target.Buffer, FALSE)) {
            LogPrintf("Uninstall: copy %s to %s failed\n", files.Get(i)->Buffer, target.Buffer);
            RemoveFolderFiles(dir, copied);
            return FALSE;
        }
        copied.Add(target);
    }
    STRING program = dir || "\\setup.exe";
    STRING args = UNINSTALLRULES::RelaunchArguments(U.ProductKey.Buffer, GetCurrentProcessId(), U.FeedbackMail.Buffer);
    args.Append(INSTALLSCOPE::RemoveOption(REGISTRATION::PerUser()));
    // A machine-wide product needs administrator rights to go; the copy asks for them.
    BOOL started = FALSE;
    if (!REGISTRATION::PerUser() && ELEVATION::Needed()) {
        HANDLE process = ELEVATION::StartElevated(program.Buffer, args.Buffer, dir.Buffer);
        if (process)
            CloseHandle(process);
        started = process != NULL;
    } else {
        started = StartProgram(program.Buffer, args.Buffer, dir.Buffer, nullptr, FALSE);
    }
    if (!started) {
        RemoveFolderFiles(dir, copied);
        return FALSE;
    }
    return TRUE;
}

void WaitForFirstInstance()
{
    if (!App.TestArgValue("PARENT", 0))
        return;
    STRING value = App.GetArgValue("PARENT", 0);
    DWORD pid = value.IsNull() ? 0 : (DWORD)strtoul(value.Buffer, nullptr, 10);
    if (!pid || pid == GetCurrentProcessId())
        return;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h)
        return;
    DWORD rc = WaitForSingleObject(h, PARENT_WAIT_MS);
    LogPrintf("Uninstall: waited for process %lu: %lu\n", (unsigned long)pid, (unsigned long)rc);
    CloseHandle(h);
}

// The relaunched copy's folder goes when it ends: what is not in use now, the rest (the
// program and its loaded libraries) at the next restart.
void ScheduleOwnFolderRemoval(const char *programpath)
{
    char temp[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("TEMP", temp, sizeof(temp));
    if (n == 0 || n >= sizeof(temp))
        return;
    STRING dir = OSYS::DirectoryOf(programpath);
    STRING name = FILEPATH(dir.Buffer).Name();
    STRING parent = FILEPATH(dir.Buffer).Directory();
    STRING tempc = UNINSTALLRULES::CanonicalFolder(temp);
    STRING parentc = UNINSTALLRULES::CanonicalFolder(parent.Buffer);
    if (tempc.IsNull() || parentc.IsNull() || StrICmp(tempc.Buffer, parentc.Buffer, 1) != 0 ||
        name.Left(15).IsNull() || StrICmp(name.Left(15).Buffer, "ArvexUninstall-", 1) != 0)
        return;
    DYNARRAY files;
    OSYS::ListFiles(dir.Buffer, "*.*", &files, FALSE);
    for (int i = 0; i < files.Count(); i++) {
        const char *f = files.Get(i)->Buffer;
        if (!DeleteFileA(f))
            MoveFileExA(f, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    if (!RemoveDirectoryA(dir.Buffer))
        MoveFileExA(dir.Buffer, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

bool RemovalPerUser()
{
    if (!App.TestArgValue("SCOPE", 0))
        return false;
    STRING value = App.GetArgValue("SCOPE", 0);
    return !value.IsNull() && StrICmp(value.Buffer, "USER", 1) == 0;
}

int UninstallMain(const char *programpath)
{
    U.ProductKey = App.TestArgValue("REMOVE", 0) ? App.GetArgValue("REMOVE", 0) : STRING();
    U.RemoveAll = "0";
    U.FeedbackSent = "0";
    U.FeedbackText = "";
    U.FeedbackMail = App.TestArgValue("FEEDBACKMAIL", 0) ? App.GetArgValue("FEEDBACKMAIL", 0) : STRING("");
    // A key names one registration below the uninstall list, nothing above or beside it.
    if (!U.ProductKey.IsNull() && (U.ProductKey.Find("\\") || U.ProductKey.Find("\"")))
        U.ProductKey = STRING();
    if (!U.ProductKey.IsNull() && U.ProductKey.StrLen) {
        REGISTRATION::Locate(U.ProductKey.Buffer, RemovalPerUser());
        U.InstallDir = REGISTRATION::Read(U.ProductKey.Buffer, REGISTRATION::VALUE::PATH);
        U.Product = REGISTRATION::Read(U.ProductKey.Buffer, REGISTRATION::VALUE::APPNAME);
        if (!U.Product.StrLen)
            U.Product = U.ProductKey;
    } else {
        U.InstallDir = "";
        U.Product = "";
    }
    U.Caption = SETUP::Text(2901);
    U.Caption.Replace("Arvex", U.Product.Buffer, 1);

    if (!U.InstallDir.StrLen || U.ProductKey.IsNull() || !U.ProductKey.StrLen) {
        ErrorBox(nullptr, "Arvex Uninstall", "Files missing or this software has already been uninstalled!");
        return 0;
    }
    STRING question = Text(2989);
    BOOL final = App.TestArg("FINAL");
    if (!final) {
        if (!AskYesNo(nullptr, U.Caption.Buffer, question.Buffer))
            return 0;
        if (Relaunch(programpath))
            return 0;
        InfoBox(nullptr, "Uninst", "Cannot copy to temp.  Local uninstall.");
    } else {
        WaitForFirstInstance();
    }

    {
        SETUPDIALOG frame(U.Caption.Buffer, Text(2997).Buffer, -1);
        SETUPHOOKS::CallNewSetupHook(2, 0, frame.hWnd, nullptr, nullptr, (intptr_t)U.ProductKey.Buffer);
        frame.Run(UninstallSteps, 7);
        SETUPHOOKS::CallNewSetupHook(3, 0, nullptr, nullptr, nullptr, 0);
    }
    if (final)
        ScheduleOwnFolderRemoval(programpath);
    return 0;
}
