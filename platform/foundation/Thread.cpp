#include "foundation/Thread.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fnd {

namespace {

// The thread explicitly named as main; a default id while none was named.
// Read on every turn of every run loop, so it is an atomic rather than
// something behind a lock.
std::atomic<std::thread::id> g_explicitMain{};

thread_local std::shared_ptr<Thread> t_current;

bool isInitialProcessThread()
{
    thread_local const bool initial = static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
    return initial;
}

}  // namespace

Thread::Thread(Body body, std::string name, State state) : body_(std::move(body)), name_(std::move(name)), state_(state)
{
}

Thread::~Thread()
{
    if (thread_.joinable()) {
        // The last reference can be dropped by the thread itself as its body
        // ends; it cannot join itself, and it is about to finish anyway.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

std::shared_ptr<Thread> Thread::create(Body body, std::string name)
{
    return std::shared_ptr<Thread>(new Thread(std::move(body), std::move(name), State::NotStarted));
}

std::shared_ptr<Thread> Thread::detach(Body body, std::string name)
{
    auto thread = create(std::move(body), std::move(name));
    thread->start();
    return thread;
}

bool Thread::start()
{
    std::lock_guard lock(mutex_);
    if (state_ != State::NotStarted)
        return false;
    state_ = State::Running;
    // The OS thread holds the Thread alive until its body has returned, so a
    // caller may drop its reference right after start().
    thread_ = std::thread([self = shared_from_this()] { self->runBody(); });
    return true;
}

void Thread::runBody()
{
    {
        std::lock_guard lock(mutex_);
        osId_ = std::this_thread::get_id();
        initialThread_ = isInitialProcessThread();
    }
    t_current = shared_from_this();
    if (!name_.empty()) {
        // The kernel keeps at most 15 characters of a thread name.
        pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    }
    try {
        if (body_)
            body_();
    } catch (const std::exception& e) {
        log("uncaught exception in thread " + name_ + ": " + e.what());
    } catch (...) {
        log("uncaught exception in thread " + name_);
    }
    {
        std::lock_guard lock(mutex_);
        state_ = State::Finished;
        // Whatever the body captured is released here, on its own thread,
        // rather than whenever the last owner of the Thread lets go.
        body_ = nullptr;
    }
    finishedCondition_.notify_all();
    t_current.reset();
}

bool Thread::isExecuting() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Running || state_ == State::Adopted;
}

bool Thread::isFinished() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Finished;
}

bool Thread::join()
{
    {
        std::unique_lock lock(mutex_);
        if (state_ == State::Adopted) {
            log("Thread::join: an adopted thread cannot be joined");
            return false;
        }
        if (state_ == State::NotStarted)
            return true;
        if (thread_.get_id() == std::this_thread::get_id()) {
            log("Thread::join: a thread cannot join itself");
            return false;
        }
        finishedCondition_.wait(lock, [this] { return state_ == State::Finished; });
    }
    std::lock_guard joinLock(joinMutex_);
    if (thread_.joinable())
        thread_.join();
    return true;
}

bool Thread::isMain() const
{
    std::thread::id id;
    bool initial = false;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::NotStarted)
            return false;
        id = osId_;
        initial = initialThread_;
    }
    std::thread::id named = g_explicitMain.load();
    return named != std::thread::id() ? named == id : initial;
}

std::shared_ptr<Thread> Thread::current()
{
    if (!t_current) {
        auto adopted = std::shared_ptr<Thread>(new Thread(nullptr, isMainThread() ? "main" : "", State::Adopted));
        adopted->osId_ = std::this_thread::get_id();
        adopted->initialThread_ = isInitialProcessThread();
        t_current = std::move(adopted);
    }
    return t_current;
}

void Thread::sleepFor(double seconds)
{
    if (!(seconds > 0))
        return;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 1e9)));
}

bool Thread::setThreadPriority(double priority)
{
    const double clamped = std::clamp(std::isnan(priority) ? 0.5 : priority, 0.0, 0.5);
    const int below = static_cast<int>(std::lround((0.5 - clamped) / 0.5 * 19));
    errno = 0;
    const int processNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    const int nice = std::min(19, (errno == 0 ? processNice : 0) + below);
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    if (::setpriority(PRIO_PROCESS, tid, nice) != 0) {
        log("Thread::setThreadPriority: cannot set nice " + std::to_string(nice) + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

int Thread::niceValue()
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

bool Thread::isMainThread()
{
    std::thread::id named = g_explicitMain.load();
    if (named != std::thread::id())
        return named == std::this_thread::get_id();
    return isInitialProcessThread();
}

bool Thread::setMainThread()
{
    std::thread::id none;
    std::thread::id self = std::this_thread::get_id();
    return g_explicitMain.compare_exchange_strong(none, self) || none == self;
}

}  // namespace fnd
