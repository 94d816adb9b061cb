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
#include "setup/archive/unzipper.h"
#include "setup/shared/hooks.h"
#include "setup/install/install.h"
#include "setup/install/installwork.h"
#include "setup/registration/registration.h"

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

BOOL RetryAnswer(void *, const STRING &failed) { return AskRetry(failed); }

void PostProgress(void *context, int percent)
{
    PostMessageA(((const COPYRUN *)context)->hProgress, PBM_SETPOS, (WPARAM)percent, 0);
}

DWORD WINAPI CopyWorker(void *arg)
{
    const COPYRUN &run = *(const COPYRUN *)arg;
    // Its questions belong beside the wizard, on the desktop of the thread that runs it.
    if (run.hDesktop)
        SetThreadDesktop(run.hDesktop);
    SetDlgItemTextA(run.hPage, 201, SETUP::Text(2909).Buffer);
    SETUPHOOKS::CallNewSetupHook(6, 0, run.hFrame, run.hProgress, nullptr, atoi(SETUP::InstallChoice.Buffer));

    STRING files("");
    uint64_t bytes = 0;
    INSTALLWORK::COPYCALLS calls{RetryAnswer, PostProgress, nullptr, (void *)&run};
    BOOL complete = INSTALLWORK::CopyProductFiles(calls, files, bytes);

    if (complete) {
        PostMessageA(run.hProgress, PBM_SETPOS, 100, 0);
        REGISTRATION::Write(SETUP::Config, SETUP::InstallPath, files, bytes);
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
