// RINGBUFFER: the byte queue between a connection's reader thread and its caller. The
// writer waits while the buffer is full; a reader waits up to a time-out for data.
#pragma once
#include <condition_variable>
#include <mutex>
#include "corvid/base/types.h"

class RINGBUFFER {
public:
    explicit RINGBUFFER(int size);
    ~RINGBUFFER();
    RINGBUFFER(const RINGBUFFER &) = delete;
    RINGBUFFER &operator=(const RINGBUFFER &) = delete;

    // Waits in 100 ms steps until length bytes fit; FALSE without a block or once the
    // buffer has been abandoned.
    BOOL Write(const void *data, int length);
    // No reader will come (the connection is ending): a writer waiting for room gives up.
    void Abandon();
    // Up to *length bytes, waiting up to timeout ms (none when not positive) for the first;
    // with stopchars, ends just after the first byte that is one of them. *length becomes
    // the count read; TRUE when it is positive.
    BOOL Read(void *destination, int *length, int timeout, const char *stopchars);
    int Available();

    int Size;

private:
    std::mutex Lock;
    std::condition_variable DataEvent;
    unsigned char *Data;
    int WriteCount;
    int ReadCount;
    bool Abandoned;
};
