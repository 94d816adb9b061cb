#include "deliver.h"
#include "winfind.h"

#include <set>

namespace {

// Shared with a sender thread that may outlive the wait; it is never freed.
struct Job {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

DWORD WINAPI SendThread(void* p)
{
    auto* job = static_cast<Job*>(p);
    if (g_desktop) SetThreadDesktop(g_desktop);
    SendMessageW(job->hwnd, job->msg, job->wp, job->lp);
    return 0;
}

BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM lp)
{
    if (IsWindowVisible(hwnd)) reinterpret_cast<std::set<HWND>*>(lp)->insert(hwnd);
    return TRUE;
}

std::set<HWND> VisibleTopLevels(DWORD tid)
{
    std::set<HWND> windows;
    EnumThreadWindows(tid, CollectVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND TopLevelOf(HWND hwnd)
{
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root ? root : hwnd;
}

}  // namespace

Delivered Deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeoutMs)
{
    DWORD tid = GetWindowThreadProcessId(hwnd, nullptr);
    HWND top = TopLevelOf(hwnd);
    bool topEnabled = IsWindowEnabled(top);
    std::set<HWND> before = VisibleTopLevels(tid);

    HANDLE thread = CreateThread(nullptr, 0, SendThread, new Job{hwnd, msg, wp, lp}, 0, nullptr);
    if (!thread) return Delivered::TimedOut;
    DWORD start = GetTickCount();
    Delivered result = Delivered::TimedOut;
    for (;;) {
        if (WaitForSingleObject(thread, 20) == WAIT_OBJECT_0) {
            result = Delivered::Done;
            break;
        }
        if (!IsWindow(hwnd)) {
            result = Delivered::Gone;
            break;
        }
        // A modal loop disables its owner, or shows a new window of the same thread.
        if (topEnabled && !IsWindowEnabled(top)) {
            result = Delivered::Modal;
            break;
        }
        std::set<HWND> now = VisibleTopLevels(tid);
        bool opened = false;
        for (HWND w : now) opened = opened || !before.count(w);
        if (opened) {
            result = Delivered::Modal;
            break;
        }
        if (GetTickCount() - start >= timeoutMs) break;
    }
    CloseHandle(thread);
    return result;
}
