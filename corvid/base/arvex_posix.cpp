// The log's operating-system side for the native build: plain POSIX files, a recursive
// pthread mutex, errno as the last error. There is no report box here, so reports act
// as quiet ones.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include "corvid/base/arvexplatform.h"

namespace {
// Recursive, because a report from inside a line writes a line itself.
pthread_mutex_t LineLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

struct tm LocalNow(int *ms)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &t);
    *ms = (int)(tv.tv_usec / 1000);
    return t;
}
}  // namespace

namespace ARVEXPLAT {

void *OpenLog(const char *name, int keep, int hard)
{
    int flags = O_WRONLY | O_CREAT | (keep ? 0 : O_TRUNC) | (hard ? O_SYNC : 0);
    int fd = open(name, flags, 0644);
    if (fd < 0)
        return nullptr;
    if (keep)
        lseek(fd, 0, SEEK_END);
    return new int(fd);
}

void WriteLog(void *file, const char *data, int len)
{
    int fd = *(int *)file;
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n <= 0)
            return;
        data += n;
        len -= (int)n;
    }
}

void CloseLog(void *file)
{
    close(*(int *)file);
    delete (int *)file;
}

void DebugOutput(const char *line)
{
    fputs(line, stderr);
}

void LockLine()
{
    pthread_mutex_lock(&LineLock);
}

int UnlockLine()
{
    return pthread_mutex_unlock(&LineLock) == 0;
}

int MillisecondsSinceMidnight()
{
    int ms;
    struct tm t = LocalNow(&ms);
    return ((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec) * 1000 + ms;
}

int MillisecondPart()
{
    int ms;
    LocalNow(&ms);
    return ms;
}

unsigned ThreadId()
{
    return (unsigned)syscall(SYS_gettid);
}

int LastError()
{
    return errno;
}

void SetLastError(int code)
{
    errno = code;
}

int AskContinue(const char *, const char *)
{
    return 1;
}

void DebugBreakRequest()
{
}

}  // namespace ARVEXPLAT
