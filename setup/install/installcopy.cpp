// The copy page: a worker thread runs the installation's copy (INSTALLRUN::CopyFiles)
// and answers its questions. It reaches the page and the frame only through window
// messages; the page's loop stays responsive.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdlib>

#include "corvid/base/arvex.h"
#include "corvid/os/osys.h"
#include "corvid/os/osysfile.h"
#include "corvid/ui/wincontrols.h"
#include "corvid/ui/winmisc.h"
#include "setup/install/install.h"
#include "setup/install/installrun.h"

namespace {

struct COPYRUN {
    HWND hFrame;
    HWND hPage;
    HWND hProgress;
    HDESK hDesktop;
    volatile LONG Cancel;  // set when the wizard was left during the copy
};

BOOL CancelAnswer(void *context) { return InterlockedCompareExchange(&((COPYRUN *)context)->Cancel, 0, 0) != 0; }

void EnableFrameButton(HWND frame, int id, BOOL on) { EnableWindow(GetDlgItem(frame, id), on); }

// The retry question for an entry that could not be extracted, fitting its cause;
// TRUE to try again.
BOOL AskRetry(const STRING &entry, const STRING &reason)
{
    INSTALLRUN::CAUSE cause = INSTALLRUN::Cause(reason);
    STRING text = SETUP::Text(cause == INSTALLRUN::CAUSE_INUSE ? 2988 : cause == INSTALLRUN::CAUSE_DISKFULL ? 3044 : 3045);
    text.Replace("$FILE", entry.Buffer, 1);
    text.Replace("$PROGRAM", SETUP::ConfigValue("AppName").Buffer, 1);
    text.Replace("$REASON", reason.Buffer ? reason.Buffer : "", 1);
    return AskYesNo(nullptr, SETUP::Text(2900).Buffer, text.Buffer);
}

// While the question waits, the wizard cannot be left: its answer decides.
BOOL RetryAnswer(void *context, const STRING &failed, const STRING &reason)
{
    HWND frame = ((const COPYRUN *)context)->hFrame;
    EnableFrameButton(frame, IDCANCEL, FALSE);
    BOOL again = AskRetry(failed, reason);
    if (again)
        EnableFrameButton(frame, IDCANCEL, TRUE);
    return again;
}

void PostProgress(void *context, int percent)
{
    PostMessageA(((const COPYRUN *)context)->hProgress, PBM_SETPOS, (WPARAM)percent, 0);
}

DWORD WINAPI CopyWorker(void *arg)
{
    COPYRUN &run = *(COPYRUN *)arg;
    // Its questions belong beside the wizard, on the desktop of the thread that runs it.
    if (run.hDesktop)
        SetThreadDesktop(run.hDesktop);
    SetDlgItemTextA(run.hPage, 201, SETUP::Text(2909).Buffer);
    INSTALLRUN::ANSWERS answers{RetryAnswer, PostProgress, INSTALLRUN::AskOverwrite, (void *)&run,
                                run.hFrame,  run.hProgress, CancelAnswer};
    const INSTALLRUN::RESULT &result = INSTALLRUN::CopyFiles(answers);

    if (result.Outcome == INSTALLRUN::REGISTRYFAILED) {
        // Unregistered files could never be removed: the run was rolled back.
        STRING text = SETUP::Text(3040);
        text.Replace("$PROGRAM", SETUP::ConfigValue("AppName").Buffer, 1);
        text.Replace("$REASON", result.Reason.Buffer, 1);
        ErrorBox(nullptr, SETUP::Text(2900).Buffer, text.Buffer);
    }
    if (result.Outcome == INSTALLRUN::DONE) {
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
        EnableFrameButton(run.hFrame, WIZARD_BACK, TRUE);
        EnableFrameButton(run.hFrame, IDCANCEL, TRUE);
    }
    LogPrintf("CopyWorker: %s, %s\n", result.Outcome == INSTALLRUN::DONE ? "complete" : "given up", result.Files.Buffer);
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
    PROGRESS bar(page->hWnd, 901, RECT{0, 0, 10, 10});

    SetFocus(frame->Control(IDCANCEL));
    EnableWindow(frame->Control(WIZARD_BACK), FALSE);
    EnableWindow(frame->Control(WIZARD_NEXT), FALSE);
    // Cancel stays: leaving the wizard during the copy rolls the run back.
    EnableWindow(frame->Control(IDCANCEL), TRUE);

    COPYRUN run{frame->hWnd, page->hWnd, bar.hWnd, GetThreadDesktop(GetCurrentThreadId()), 0};
    HANDLE worker = OSYS::CreateThread(CopyWorker, &run);
    ARVEX_ASSERT(worker!=NULL, NULL);
    int result = frame->RunPage(page);
    if (result != WIZARD_NEXT)
        InterlockedExchange(&run.Cancel, 1);
    if (worker)
        WaitForWorker(worker);
    return result;
}
