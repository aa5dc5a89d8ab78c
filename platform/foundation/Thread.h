#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace fnd {

// A thread of the system's own: a body run once on a new OS thread, with a
// cancelled flag that the body polls (cancelling never interrupts a body; it
// only asks it to stop), and a way to wait for the end.
//
// The main thread is the process's initial thread (on Linux the one whose
// thread id equals the process id) unless setMainThread() named another one.
// It is not "whoever first asks for the main run loop": a worker that posts
// to the main loop before the main thread has touched it must not become the
// main thread by accident.
class Thread : public std::enable_shared_from_this<Thread> {
public:
    using Body = std::function<void()>;

    // A thread that has not started yet.
    static std::shared_ptr<Thread> create(Body body, std::string name = {});
    // A thread that starts at once (the platform's "detach a new thread").
    static std::shared_ptr<Thread> detach(Body body, std::string name = {});

    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body on a new OS thread; a thread starts at most once, a
    // second call (or a call on an adopted thread) does nothing and returns false.
    bool start();

    // Sets the cancelled flag; the body sees it through
    // Thread::current()->isCancelled().
    void cancel() { cancelled_.store(true, std::memory_order_release); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

    bool isExecuting() const;
    bool isFinished() const;

    // Waits until the body has returned. Joining a thread that never started
    // returns at once; a thread joining itself would wait forever, so that is
    // refused (logged, returns false).
    bool join();

    const std::string& name() const { return name_; }
    bool isMain() const;

    // The Thread of the calling OS thread. Threads that fnd::Thread did not
    // start (the main thread, a test runner's threads) get an adopted Thread
    // object on first use, which can be cancelled and named but not started
    // or joined.
    static std::shared_ptr<Thread> current();

    // Blocks the calling thread (a background loader pausing between files so
    // as not to starve the main thread). Not for waiting on other threads:
    // wait on a lock or turn a run loop for that.
    static void sleepFor(double seconds);

    // The calling thread's scheduling priority on the platform's 0..1 scale
    // (0.5 is normal), kept as the thread's nice value above the process's
    // own: 0.5 and above adds nothing, below it up to 19 at 0 (a background
    // loader's 0.1 adds 15), never past 19. Relative, so that an editor
    // started under `nice` never gets a thread raised above it. Linux lets
    // any thread lower its own priority; raising it back needs privileges,
    // so that may fail (false, logged).
    static bool setThreadPriority(double priority);
    // The nice value of the calling thread.
    static int niceValue();

    static bool isMainThread();
    // Makes the calling thread the main thread. Allowed once; returns false
    // (and changes nothing) when another thread was already named.
    static bool setMainThread();

private:
    enum class State { NotStarted, Running, Finished, Adopted };

    Thread(Body body, std::string name, State state);
    void runBody();

    Body body_;
    std::string name_;
    std::atomic<bool> cancelled_{false};

    mutable std::mutex mutex_;
    std::condition_variable finishedCondition_;
    State state_;
    std::thread thread_;
    // Which OS thread this is, recorded on that thread when it starts or is adopted.
    std::thread::id osId_;
    bool initialThread_ = false;
    std::mutex joinMutex_;  // one joiner at a time reaps the OS thread
};

}  // namespace fnd
