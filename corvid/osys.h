// Thin operating-system services: resource strings, system folders, clock and date
// texts, error texts, threads and the three synchronisation wrappers.
#pragma once

#include "strings.h"

// A re-entrant in-process lock.
class CRITSECT {
public:
    void *pCritSect;
    CRITSECT();
    ~CRITSECT();
    CRITSECT(const CRITSECT &) = delete;
    CRITSECT &operator=(const CRITSECT &) = delete;
    void Enter();
    void Leave();
};

// Holds a CRITSECT for the lifetime of a scope.
class CRITSECTLOCK {
public:
    explicit CRITSECTLOCK(CRITSECT *cs) : Cs(cs) { Cs->Enter(); }
    ~CRITSECTLOCK() { Cs->Leave(); }
    CRITSECTLOCK(const CRITSECTLOCK &) = delete;
    CRITSECTLOCK &operator=(const CRITSECTLOCK &) = delete;
private:
    CRITSECT *Cs;
};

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

namespace OSYS {
int Milliseconds(BOOL reset);
int Time();
STRING DateISO();
STRING DateText();
STRING TimeText();
void Sleep(int ms);
}  // namespace OSYS
