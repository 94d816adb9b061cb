// THREAD: one thread the object owns, from Start until it has ended and its handle is
// closed. Started through OSYS::CreateThread, so it gets the library's stack size and
// log line; OSYS::CreateThread and OSYS::WaitThread stay for callers that keep the bare
// handle.
#pragma once

#include "corvid/os/osys.h"

#ifdef _WIN32

class THREAD {
public:
    THREAD();
    // Waits without limit for a thread still running: its argument usually lives beside
    // this object, so the thread must not outlive it. Tell the routine to stop first.
    ~THREAD();
    THREAD(const THREAD &) = delete;
    THREAD &operator=(const THREAD &) = delete;

    // Runs routine(arg) in a new thread. FALSE when the previous thread of this object
    // is still running (it is left alone) or the thread cannot be created.
    BOOL Start(THREADROUTINE routine, void *arg);
    // TRUE once the thread has ended (or none was started): its exit code is kept and
    // the handle closed, exactly once. FALSE on time-out (in ms; -1 waits without limit,
    // 0 only tests); the thread runs on and can be waited for again.
    BOOL Wait(int timeout);
    BOOL IsRunning() const;
    // The open handle, or NULL when no thread is held.
    HANDLE Handle() const { return hThread; }
    // The routine's result after Wait returned TRUE; STILL_ACTIVE before.
    DWORD ExitCode() const { return Exit; }

private:
    HANDLE hThread;
    DWORD Exit;
};

#endif  // _WIN32
