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
}  // namespace OSYS

#endif  // _WIN32
