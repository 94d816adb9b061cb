// The re-entrant lock over a Windows critical section.
#include <windows.h>

#include "corvid/base/arvex.h"
#include "corvid/base/lock.h"

CRITSECT::CRITSECT() : pCritSect(nullptr)
{
    CRITICAL_SECTION *cs = new CRITICAL_SECTION;
    InitializeCriticalSection(cs);
    pCritSect = cs;
    ARVEX_ASSERT(this->pCritSect, nullptr);
}

CRITSECT::~CRITSECT()
{
    CRITICAL_SECTION *cs = static_cast<CRITICAL_SECTION *>(pCritSect);
    if (cs) {
        DeleteCriticalSection(cs);
        delete cs;
    }
    pCritSect = nullptr;
}

void CRITSECT::Enter()
{
    if (pCritSect)
        EnterCriticalSection(static_cast<CRITICAL_SECTION *>(pCritSect));
}

void CRITSECT::Leave()
{
    if (pCritSect)
        LeaveCriticalSection(static_cast<CRITICAL_SECTION *>(pCritSect));
}
