#include "foundation/DispatchQueue.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <algorithm>
#include <exception>
#include <future>
#include <thread>
#include <vector>

namespace fnd {

namespace {

template <class F>
void runLogged(const std::string& label, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        log("uncaught exception in a block of queue " + label + ": " + e.what());
    } catch (...) {
        log("uncaught exception in a block of queue " + label);
    }
}

// The queues whose blocks the calling thread is running: a chain through the
// running blocks' stack frames, innermost first. A plain pointer has no
// thread-exit destructor, so blocks the main loop runs while the process
// exits (after the main thread's thread-locals are gone) still find it.
struct RunningQueue;
thread_local const RunningQueue* t_innermostRunningQueue = nullptr;

struct RunningQueue {
    explicit RunningQueue(const DispatchQueue* running) : queue(running), outer(t_innermostRunningQueue)
    {
        t_innermostRunningQueue = this;
    }
    ~RunningQueue() { t_innermostRunningQueue = outer; }
    RunningQueue(const RunningQueue&) = delete;
    RunningQueue& operator=(const RunningQueue&) = delete;

    const DispatchQueue* const queue;
    const RunningQueue* const outer;
};

// Worker threads shared by every queue but the main one. A worker is added
// whenever work arrives and none is idle, up to kMaxWorkers; idle workers wait
// for more work and never exit.
class WorkerPool {
public:
    static WorkerPool& shared()
    {
        // Never destroyed: its detached workers may still be waiting at exit.
        static WorkerPool* const pool = new WorkerPool;
        return *pool;
    }

    void submit(std::function<void()> work)
    {
        bool spawn = false;
        {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
            if (idle_ < work_.size() && workers_ < kMaxWorkers) {
                ++workers_;
                ++idle_;  // counted as idle until it takes its first piece of work
                spawn = true;
            }
        }
        if (spawn)
            std::thread([this] { workerLoop(); }).detach();
        available_.notify_one();
    }

private:
    static constexpr size_t kMaxWorkers = 64;

    void workerLoop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            available_.wait(lock, [this] { return !work_.empty(); });
            auto work = std::move(work_.front());
            work_.pop_front();
            --idle_;
            lock.unlock();
            work();
            work = nullptr;  // release what it captured before going idle
            lock.lock();
            ++idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<std::function<void()>> work_;
    size_t workers_ = 0;
    size_t idle_ = 0;
};

// A background run loop that holds the delayed blocks of the queues other
// than main until they are due.
RunLoop& timerLoop()
{
    static RunLoop* const loop = [] {
        // Shared so that the promise outlives set_value on the new thread.
        auto ready = std::make_shared<std::promise<RunLoop*>>();
        auto future = ready->get_future();
        Thread::detach(
            [ready] {
                RunLoop& own = RunLoop::current();
                ready->set_value(&own);
                own.run();
            },
            "dispatch-timers");
        return future.get();
    }();
    return *loop;
}

}  // namespace

struct DispatchQueue::SyncTurn {
    std::mutex mutex;
    std::condition_variable condition;
    bool granted = false;

    void grant()
    {
        {
            std::lock_guard lock(mutex);
            granted = true;
        }
        condition.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        condition.wait(lock, [this] { return granted; });
    }
};

DispatchQueue::DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    // Never destroyed, as the main loop is not: blocks still posted at exit
    // (an exit handler may turn the main loop) look the queue up as they run.
    static const auto* const queue = new std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Main, "main-thread"));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global()
{
    // Never destroyed: its blocks may still be queued or running at exit.
    static const auto* const queue =
        new std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global-default"));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(std::string label)
{
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Serial, std::move(label)));
}

bool DispatchQueue::isRunningOnCallingThread() const
{
    for (const RunningQueue* running = t_innermostRunningQueue; running; running = running->outer)
        if (running->queue == this)
            return true;
    return false;
}

void DispatchQueue::async(Task task)
{
    if (!task)
        return;
    switch (kind_) {
    case Kind::Main:
        RunLoop::main().post([task = std::move(task), label = label_] {
            RunningQueue running(main().get());
            runLogged(label, task);
        });
        return;
    case Kind::Concurrent:
        WorkerPool::shared().submit([self = shared_from_this(), task = std::move(task)] {
            RunningQueue running(self.get());
            runLogged(self->label_, task);
        });
        return;
    case Kind::Serial: {
        std::lock_guard lock(mutex_);
        items_.push_back(Item{std::move(task), nullptr});
        if (!active_) {
            active_ = true;
            scheduleDrainLocked();
        }
        return;
    }
    }
}

void DispatchQueue::scheduleDrainLocked()
{
    // The drain holds the queue alive until its pending work is done.
    WorkerPool::shared().submit([self = shared_from_this()] { self->drain(); });
}

void DispatchQueue::drain()
{
    RunningQueue running(this);
    for (;;) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (items_.empty()) {
                active_ = false;
                return;
            }
            item = std::move(items_.front());
            items_.pop_front();
        }
        if (item.turn) {
            // A sync caller's turn: the queue now belongs to that thread, which
            // runs its block and then hands the queue on (finishSyncTurn).
            item.turn->grant();
            return;
        }
        runLogged(label_, item.task);
    }
}

void DispatchQueue::finishSyncTurn()
{
    std::lock_guard lock(mutex_);
    if (items_.empty())
        active_ = false;
    else
        scheduleDrainLocked();
}

void DispatchQueue::sync(Task task)
{
    if (!task)
        return;
    switch (kind_) {
    case Kind::Main:
        if (Thread::isMainThread()) {
            task();
        } else {
            RunLoop::main().performAndWait([task = std::move(task), this] {
                RunningQueue running(this);
                task();
            });
        }
        return;
    case Kind::Concurrent: {
        RunningQueue running(this);
        task();
        return;
    }
    case Kind::Serial: break;
    }

    if (isRunningOnCallingThread()) {
        task();
        return;
    }
    std::shared_ptr<SyncTurn> turn;
    {
        std::lock_guard lock(mutex_);
        if (!active_) {
            active_ = true;
        } else {
            turn = std::make_shared<SyncTurn>();
            items_.push_back(Item{nullptr, turn});
        }
    }
    if (turn)
        turn->wait();
    std::exception_ptr failure;
    {
        RunningQueue running(this);
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    finishSyncTurn();
    if (failure)
        std::rethrow_exception(failure);
}

void DispatchQueue::after(double delaySeconds, Task task)
{
    if (!task)
        return;
    if (kind_ == Kind::Main) {
        RunLoop::main().performAfterDelay(
            delaySeconds,
            [task = std::move(task), label = label_] {
                RunningQueue running(main().get());
                runLogged(label, task);
            },
            nullptr, {}, kCommonRunLoopModes);
        return;
    }
    timerLoop().performAfterDelay(
        delaySeconds, [self = shared_from_this(), task = std::move(task)]() mutable { self->async(std::move(task)); },
        nullptr, {}, kCommonRunLoopModes);
}

}  // namespace fnd
