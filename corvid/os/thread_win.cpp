#include "corvid/os/thread.h"

#include "corvid/base/arvex.h"

THREAD::THREAD() : hThread(NULL), Exit(STILL_ACTIVE) {}

THREAD::~THREAD()
{
    if (hThread && !Wait(-1)) {
        // The wait itself failed: the handle is still ours to close.
        CloseHandle(hThread);
        hThread = NULL;
    }
}

BOOL THREAD::Start(THREADROUTINE routine, void *arg)
{
    if (hThread && !Wait(0))
        return FALSE;
    if (!ARVEX_ASSERT(routine!=NULL, NULL) || !routine)
        return FALSE;
    Exit = STILL_ACTIVE;
    hThread = OSYS::CreateThread(routine, arg);
    return hThread != NULL;
}

BOOL THREAD::Wait(int timeout)
{
    if (!hThread)
        return TRUE;
    if (timeout != 0)
        LogPrintf("THREAD::Wait %08x, timeout= %d\n", (unsigned)(uintptr_t)hThread, timeout);
    DWORD rc = WaitForSingleObject(hThread, (DWORD)timeout);
    if (rc != WAIT_OBJECT_0) {
        ARVEX_ASSERT(rc!=WAIT_FAILED, NULL);
        return FALSE;
    }
    if (!GetExitCodeThread(hThread, &Exit))
        Exit = STILL_ACTIVE;
    CloseHandle(hThread);
    hThread = NULL;
    return TRUE;
}

BOOL THREAD::IsRunning() const
{
    return hThread && WaitForSingleObject(hThread, 0) == WAIT_TIMEOUT;
}
