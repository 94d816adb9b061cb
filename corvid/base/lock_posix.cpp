// The re-entrant lock for the native build: a recursive POSIX mutex.
#include <pthread.h>

#include "corvid/base/arvex.h"
#include "corvid/base/lock.h"

CRITSECT::CRITSECT() : pCritSect(nullptr)
{
    pthread_mutex_t *m = new pthread_mutex_t;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    pCritSect = m;
    ARVEX_ASSERT(this->pCritSect, nullptr);
}

CRITSECT::~CRITSECT()
{
    pthread_mutex_t *m = static_cast<pthread_mutex_t *>(pCritSect);
    if (m) {
        pthread_mutex_destroy(m);
        delete m;
    }
    pCritSect = nullptr;
}

void CRITSECT::Enter()
{
    if (pCritSect)
        pthread_mutex_lock(static_cast<pthread_mutex_t *>(pCritSect));
}

void CRITSECT::Leave()
{
    if (pCritSect)
        pthread_mutex_unlock(static_cast<pthread_mutex_t *>(pCritSect));
}
