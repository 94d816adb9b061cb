// Thin operating-system services: resource strings, system folders, error texts,
// threads, events and mutexes; the lock and the clock live in corvid/base.
#pragma once

#include "corvid/base/clock.h"
#include "corvid/base/lock.h"
#include "corvid/base/strings.h"

#ifdef _WIN32

// A manual-reset, unnamed event.
class EVENTSEM {
public:
    HANDLE hev;
    explicit EVENTSEM(BOOL signalled = FALSE);
    ~EVENTSEM();
    EVENTSEM(const EVENTSEM &) = delete;
    EVENTSEM &operator=(const EVENTSEM &) = delete;
    BOOL Set();
    BOOL Reset();
    BOOL Wait(int timeout);
};

// A mutex, named or not.
class MUTEXSEM {
public:
    HANDLE hmux;
    MUTEXSEM(BOOL owned, const char *name);
    ~MUTEXSEM();
    MUTEXSEM(const MUTEXSEM &) = delete;
    MUTEXSEM &operator=(const MUTEXSEM &) = delete;
    BOOL Request(int timeout);
    BOOL Release();
};

typedef DWORD(WINAPI *THREADROUTINE)(void *arg);

STRING GetWin32SystemPath(int folder);

namespace OSYS {
STRING GetStringFromResource(int number, HMODULE module);
int WinVersion();
HANDLE CreateThread(THREADROUTINE routine, void *arg);
BOOL WaitThread(HANDLE thread, int timeout);
STRING ErrorText(int code);
// The program files folder of 64-bit programs (read in the 64-bit registry view) and the
// user's local application data folder; each ends in "\", NULL when the system has none.
STRING ProgramFiles64();
STRING LocalAppData();
// TRUE on 64-bit Windows, where this 32-bit process runs under WOW64.
BOOL Is64BitWindows();
// TRUE when the process has administrator rights (an elevated token on a system with UAC).
BOOL IsElevated();
}  // namespace OSYS

// Turns the file-system redirection of a 32-bit process on 64-bit Windows off for the
// calling thread while it lives, so that System32 means the 64-bit system folder; does
// nothing elsewhere.
class FSREDIRECTIONOFF {
public:
    FSREDIRECTIONOFF();
    ~FSREDIRECTIONOFF();
    FSREDIRECTIONOFF(const FSREDIRECTIONOFF &) = delete;
    FSREDIRECTIONOFF &operator=(const FSREDIRECTIONOFF &) = delete;

private:
    void *Old;
    BOOL Off;
};

#endif  // _WIN32
