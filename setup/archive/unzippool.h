// Worker threads for the archive reader's parallel extraction. One thread (the owner)
// submits jobs in order and waits for them by ticket; the workers run them in the order
// they were submitted, as many at a time as there are workers. Each job is told which
// worker runs it (0 .. Threads()-1), so it can use that worker's own buffers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class UNZIPPOOL {
public:
    typedef std::function<void(unsigned worker)> JOB;

    // Starts threads workers (at least one).
    explicit UNZIPPOOL(unsigned threads);
    // Drops the jobs that have not started, waits for the running ones.
    ~UNZIPPOOL();
    UNZIPPOOL(const UNZIPPOOL &) = delete;
    UNZIPPOOL &operator=(const UNZIPPOOL &) = delete;

    unsigned Threads() const { return unsigned(workers.size()); }
    // Queues job; the result names it for Wait.
    size_t Submit(JOB job);
    // Returns when the job of ticket has run.
    void Wait(size_t ticket);

private:
    void Work(unsigned worker);

    std::mutex lock;
    std::condition_variable queued, finished;
    std::deque<std::pair<size_t, JOB>> jobs;
    std::vector<char> done;  // by ticket
    bool stopping = false;
    std::vector<std::thread> workers;
};

// The threads worth starting for extraction: the processors this process may run on,
// at most 8 (past that the disk, not the decompression, sets the pace).
unsigned UnzipThreadCount();
