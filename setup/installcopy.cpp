// The copy page: a worker thread extracts setup.fil and custom.fil into the install path,
// copies the "CopyToDest" files and writes the uninstall registration. It reaches the
// page and the frame only through window messages; the page's loop stays responsive.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdlib>

#include "corvid/base/arvex.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/wincontrols.h"
#include "corvid/ui/winmisc.h"
#include "setup/core/installinfo.h"
#include "setup/core/startmenu.h"
#include "setup/core/unzipper.h"
#include "setup/hooks.h"
#include "setup/install.h"
#include "setup/uninstallreg.h"

namespace {

struct COPYRUN {
    HWND hFrame;
    HWND hPage;
    HWND hProgress;
    HDESK hDesktop;
};

void EnableFrameButton(HWND frame, int id, BOOL on) { EnableWindow(GetDlgItem(frame, id), on); }

// The retry question for an entry that could not be extracted; TRUE to try again.
BOOL AskRetry(const STRING &entry)
{
    STRING text = SETUP::Text(2988);
    text.Replace("$FILE", entry.Buffer, 1);
    text.Replace("$PROGRAM", SETUP::ConfigValue("AppName").Buffer, 1);
    return AskYesNo(nullptr, SETUP::Text(2900).Buffer, text.Buffer);
}

// The reader's names are UTF-8; the registry and the questions use the ANSI code page.
STRING Ansi(const STRING &utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.Buffer, -1, nullptr, 0);
    if (n <= 0)
        return utf8;
    WCHAR *wide = new WCHAR[n];
    MultiByteToWideChar(CP_UTF8, 0, utf8.Buffer, -1, wide, n);
    int m = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    STRING result(utf8);
    if (m > 0) {
        char *narrow = new char[m];
        WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, m, nullptr, nullptr);
        result = narrow;
        delete[] narrow;
    }
    delete[] wide;
    return result;
}

// Extracts one archive; FALSE when the user gave up on a file. An archive that cannot
// be read is a file that could not be extracted, not an empty product.
BOOL ExtractArchive(const COPYRUN &run, const char *archive, BOOL showprogress, STRING &files, uint64_t &bytes)
{
    UNZIPPER zip;
    while (!zip.Open(archive, SETUP::ConfigValue("ProtectedFiles").Buffer, SETUP::ConfigValue("AskOverwrite").Buffer)) {
        if (!AskRetry(archive))
            return FALSE;
    }
    uint64_t total = zip.Total();
    ARVEX_ASSERT(total>0, NULL);
    uint64_t done = 0;
    STRING name;
    uint64_t size = zip.First(name);
    while (!name.IsNull() && name.StrLen > 0) {
        STRING shown = Ansi(name);
        while (!zip.Extract(name.Buffer, SETUP::InstallPath.Buffer)) {
            LogPrintf("CopyWorker: %s: %s\n", shown.Buffer, zip.LastError());
            if (!AskRetry(shown)) {
                zip.Close();
                return FALSE;
            }
        }
        done += size;
        bytes += size;
        if (showprogress)
            PostMessageA(run.hProgress, PBM_SETPOS, (WPARAM)UnzipPercent(done, total), 0);
        AppendListItem(files, shown.Buffer);
        size = zip.Next(name);
    }
    zip.Close();
    return TRUE;
}

uint64_t FileSize(const char *file)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(file, GetFileExInfoStandard, &data))
        return 0;
    return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

DWORD WINAPI CopyWorker(void *arg)
{
    const COPYRUN &run = *(const COPYRUN *)arg;
    // Its questions belong beside the wizard, on the desktop of the thread that runs it.
    if (run.hDesktop)
        SetThreadDesktop(run.hDesktop);
    SetDlgItemTextA(run.hPage, 201, SETUP::Text(2909).Buffer);
    SETUPHOOKS::CallNewSetupHook(6, 0, run.hFrame, run.hProgress, nullptr, atoi(SETUP::InstallChoice.Buffer));
    SETUP::ConfigValue("AskOverwrite", "");
    SETUP::ConfigValue("ProtectedFiles", "");

    STRING files("");
    uint64_t bytes = 0;
    BOOL complete = ExtractArchive(run, "setup.fil", TRUE, files, bytes);
    if (complete && OSYS::FileExists("custom.fil"))
        complete = ExtractArchive(run, "custom.fil", FALSE, files, bytes);

    if (complete) {
        for (const STRING &name : ListFields(SETUP::ConfigValue("CopyToDest"))) {
            STRING target = SETUP::InstallPath || "\\" || name;
            if (CopyFileA(name.Buffer, target.Buffer, FALSE))
                bytes += FileSize(target.Buffer);
            AppendListItem(files, name.Buffer);
        }
        PostMessageA(run.hProgress, PBM_SETPOS, 100, 0);
        WriteUninstallRegistration(SETUP::Config, SETUP::InstallPath, files, bytes);
        SETUPHOOKS::CallSetupHook(7, SETUP::InstallPath.Buffer);
        SETUPHOOKS::CallNewSetupHook(7, 0, run.hFrame, run.hProgress, nullptr, 0);

        int automatic = SETUP::ConfigNumber("NoCopyComplete", "0");
        EnableFrameButton(run.hFrame, WIZARD_NEXT, TRUE);
        if (automatic == 0) {
            SetDlgItemTextA(run.hPage, 201, SETUP::Text(2911).Buffer);
            SendMessageA(run.hFrame, DM_SETDEFID, WIZARD_NEXT, 0);
            SendMessageA(run.hFrame, WMU_SETFOCUS, WIZARD_NEXT, 0);
        }
        EnableFrameButton(run.hFrame, IDCANCEL, TRUE);
        if (automatic != 0)
            PostMessageA(run.hFrame, WM_COMMAND, MAKEWPARAM(WIZARD_NEXT, BN_CLICKED),
                         (LPARAM)GetDlgItem(run.hFrame, WIZARD_NEXT));
    } else {
        // Everything extracted so far stays; no registration is written.
        EnableFrameButton(run.hFrame, WIZARD_BACK, TRUE);
        EnableFrameButton(run.hFrame, IDCANCEL, TRUE);
    }
    LogPrintf("CopyWorker: %s, %s\n", complete ? "complete" : "given up", files.Buffer);
    return 0;
}

// Waits for the worker while still handling the messages it sends to our windows.
void WaitForWorker(HANDLE thread)
{
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    OSYS::WaitThread(thread, 0);
}

}  // namespace

int CopyPage(SETUPDIALOG *frame, WIZARDPAGE *page)
{
    HWND placeholder = GetDlgItem(page->hWnd, 901);
    RECT r = {0, 0, 10, 10};
    if (placeholder) {
        GetWindowRect(placeholder, &r);
        MapWindowPoints(nullptr, page->hWnd, (POINT *)&r, 2);
        DestroyWindow(placeholder);
    }
    InitControlClasses();
    PROGRESS bar(page->hWnd, 901);
    bar.Move(r.left, r.top, r.right - r.left, r.bottom - r.top);

    SetFocus(frame->Control(IDCANCEL));
    EnableWindow(frame->Control(WIZARD_BACK), FALSE);
    EnableWindow(frame->Control(WIZARD_NEXT), FALSE);
    EnableWindow(frame->Control(IDCANCEL), FALSE);

    COPYRUN run{frame->hWnd, page->hWnd, bar.hWnd, GetThreadDesktop(GetCurrentThreadId())};
    HANDLE worker = OSYS::CreateThread(CopyWorker, &run);
    ARVEX_ASSERT(worker!=NULL, NULL);
    int result = frame->RunPage(page);
    if (worker)
        WaitForWorker(worker);
    return result;
}
