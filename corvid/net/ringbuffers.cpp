#include "corvid/net/ringbuffers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/base/clock.h"

RINGBUFFER::RINGBUFFER(int size)
    : Size(size), Data(static_cast<unsigned char *>(malloc(size > 0 ? static_cast<size_t>(size) : 1))),
      WriteCount(0), ReadCount(0), Abandoned(false)
{
    ARVEX_ASSERT(this->Data, nullptr);
}

RINGBUFFER::~RINGBUFFER()
{
    free(Data);
}

void RINGBUFFER::Abandon()
{
    std::lock_guard<std::mutex> guard(Lock);
    Abandoned = true;
}

int RINGBUFFER::Available()
{
    std::lock_guard<std::mutex> guard(Lock);
    return WriteCount - ReadCount;
}

// The library's sign of a development tree, where a stuck writer is worth a report.
static BOOL DevelopmentTree()
{
    FILE *f = fopen("main.cpp", "rb");
    if (!f)
        return FALSE;
    fclose(f);
    return TRUE;
}

BOOL RINGBUFFER::Write(const void *data, int length)
{
    if (!Data || length < 0)
        return FALSE;
    LogPrintfLevel(259, "RINGBUFFER::Write %d\n", length);
    const unsigned char *src = static_cast<const unsigned char *>(data);
    for (int tries = 1;; tries++) {
        if (tries >= 22 && DevelopmentTree())
            AssertCondition(0, "!OSYS::FileExists(\"main.cpp\")", __FILE__, __LINE__,
                            "Ringbuffer Write waits more than 2 Sec", 0);
        std::unique_lock<std::mutex> guard(Lock);
        if (Abandoned)
            return FALSE;
        if (Size - (WriteCount - ReadCount) >= length) {
            int at = WriteCount % Size;
            if (at + length <= Size) {
                memcpy(Data + at, src, static_cast<size_t>(length));
            } else {
                int first = Size - at;
                memcpy(Data + at, src, static_cast<size_t>(first));
                memcpy(Data, src + first, static_cast<size_t>(length - first));
            }
            WriteCount += length;
            DataEvent.notify_all();
            LogPrintfLevel(259, "RINGBUFFER::~Write %d (%d, %d)\n", length, WriteCount, ReadCount);
            return TRUE;
        }
        LogPrintfLevel(259, "RINGBUFFER::Write Buffer full -- waiting ...\n");
        guard.unlock();
        OSYS::Sleep(100);
    }
}

BOOL RINGBUFFER::Read(void *destination, int *length, int timeout, const char *stopchars)
{
    std::unique_lock<std::mutex> guard(Lock);
    int avail = WriteCount - ReadCount;
    LogPrintfLevel(259, "RINGBUFFER::Read %d (avail=%d)\n", *length, avail);
    if (avail == 0) {
        if (timeout <= 0 || !Data ||
            !DataEvent.wait_for(guard, std::chrono::milliseconds(timeout),
                                [this] { return WriteCount != ReadCount; })) {
            *length = 0;
            return FALSE;
        }
        avail = WriteCount - ReadCount;
    }
    int n = *length < avail ? *length : avail;
    if (n < 0)
        n = 0;
    if (stopchars && *stopchars) {
        for (int i = 0; i < n; i++) {
            char c = static_cast<char>(Data[(ReadCount + i) % Size]);
            if (c && strchr(stopchars, c)) {
                n = i + 1;
                break;
            }
        }
    }
    unsigned char *dst = static_cast<unsigned char *>(destination);
    int at = ReadCount % Size;
    if (at + n <= Size) {
        memcpy(dst, Data + at, static_cast<size_t>(n));
    } else {
        int first = Size - at;
        memcpy(dst, Data + at, static_cast<size_t>(first));
        memcpy(dst + first, Data, static_cast<size_t>(n - first));
    }
    ReadCount += n;
    if (ReadCount == WriteCount)
        ReadCount = WriteCount = 0;
    *length = n;
    LogPrintfLevel(259, "RINGBUFFER::~Read %d\n", n);
    return n > 0 ? TRUE : FALSE;
}
