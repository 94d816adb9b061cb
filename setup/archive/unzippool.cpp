#include "setup/archive/unzippool.h"

UNZIPPOOL::UNZIPPOOL(unsigned threads)
{
    if (threads == 0)
        threads = 1;
    workers.reserve(threads);
    for (unsigned i = 0; i < threads; i++)
        workers.emplace_back(&UNZIPPOOL::Work, this, i);
}

UNZIPPOOL::~UNZIPPOOL()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        jobs.clear();
    }
    queued.notify_all();
    for (std::thread &t : workers)
        t.join();
}

size_t UNZIPPOOL::Submit(JOB job)
{
    size_t ticket;
    {
        std::lock_guard<std::mutex> hold(lock);
        ticket = done.size();
        done.push_back(0);
        jobs.emplace_back(ticket, std::move(job));
    }
    queued.notify_one();
    return ticket;
}

void UNZIPPOOL::Wait(size_t ticket)
{
    std::unique_lock<std::mutex> hold(lock);
    finished.wait(hold, [&] { return ticket < done.size() && done[ticket]; });
}

void UNZIPPOOL::Work(unsigned worker)
{
    for (;;) {
        std::pair<size_t, JOB> job;
        {
            std::unique_lock<std::mutex> hold(lock);
            queued.wait(hold, [&] { return stopping || !jobs.empty(); });
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job.second(worker);
        {
            std::lock_guard<std::mutex> hold(lock);
            done[job.first] = 1;
        }
        finished.notify_all();
    }
}
