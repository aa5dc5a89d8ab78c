#include "PostProcess/PostProcessWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

int defaultThreadCount()
{
    if (const char* env = std::getenv("KESTROVA_THREADS")) {
        const int n = std::atoi(env);
        if (n > 0)
            return n;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? int(hardware) : 1;
}

}  // namespace

struct PostProcessWorkers::Impl {
    // Held by the thread whose job is running, from start to end.
    std::mutex jobMutex;

    // The current job, guarded by stateMutex (the counters are atomics so
    // that taking a band needs no lock).
    std::mutex stateMutex;
    std::condition_variable wake;
    std::condition_variable finished;
    const std::function<void(int)>* body = nullptr;
    int bands = 0;
    std::atomic<int> next{0};
    int helpersWanted = 0;  // helpers that may still join this job
    int helpersActive = 0;  // helpers inside this job's loop
    unsigned long generation = 0;

    std::vector<std::thread> threads;
    std::atomic<int> requested{0};

    // The first exception a band threw, guarded by stateMutex; the job
    // hands out no band after it and the caller rethrows it.
    std::exception_ptr failure;

    void takeBands()
    {
        try {
            for (int band = next.fetch_add(1, std::memory_order_relaxed); band < bands;
                 band = next.fetch_add(1, std::memory_order_relaxed))
                (*body)(band);
        } catch (...) {
            next.store(bands, std::memory_order_relaxed);
            std::lock_guard lock(stateMutex);
            if (!failure)
                failure = std::current_exception();
        }
    }

    void helperLoop()
    {
        unsigned long seen = 0;
        std::unique_lock lock(stateMutex);
        for (;;) {
            wake.wait(lock, [&] { return generation != seen && helpersWanted > 0; });
            seen = generation;
            --helpersWanted;
            ++helpersActive;
            lock.unlock();
            takeBands();
            lock.lock();
            if (--helpersActive == 0)
                finished.notify_all();
        }
    }

    void ensureThreads(int helpers)
    {
        while (int(threads.size()) < helpers) {
            threads.emplace_back([this] { helperLoop(); });
            threads.back().detach();
        }
    }
};

PostProcessWorkers& PostProcessWorkers::shared()
{
    static PostProcessWorkers* pool = new PostProcessWorkers();
    return *pool;
}

PostProcessWorkers::PostProcessWorkers() : m_impl(new Impl) {}

PostProcessWorkers::~PostProcessWorkers() = default;

int PostProcessWorkers::threadCount() const
{
    const int requested = m_impl->requested.load(std::memory_order_relaxed);
    return requested > 0 ? requested : defaultThreadCount();
}

void PostProcessWorkers::setThreadCount(int count)
{
    m_impl->requested.store(std::max(0, count), std::memory_order_relaxed);
}

void PostProcessWorkers::run(int bands, const std::function<void(int band)>& body)
{
    if (bands <= 0)
        return;
    const int helpers = std::min(threadCount(), bands) - 1;
    std::unique_lock job(m_impl->jobMutex, std::defer_lock);
    if (helpers <= 0 || !job.try_lock()) {
        for (int band = 0; band < bands; ++band)
            body(band);
        return;
    }
    Impl& s = *m_impl;
    {
        std::lock_guard lock(s.stateMutex);
        s.ensureThreads(helpers);
        s.body = &body;
        s.bands = bands;
        s.next.store(0, std::memory_order_relaxed);
        s.helpersWanted = helpers;
        ++s.generation;
    }
    s.wake.notify_all();
    s.takeBands();
    // Every band has been handed out; wait for the helpers still inside one,
    // and make sure no late helper joins after the job is gone.
    std::unique_lock lock(s.stateMutex);
    s.helpersWanted = 0;
    s.finished.wait(lock, [&] { return s.helpersActive == 0; });
    s.body = nullptr;
    if (std::exception_ptr failure = std::exchange(s.failure, nullptr))
        std::rethrow_exception(failure);
}
