#include "foundation/RunLoop.h"

#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "foundation/Timer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace fnd {

struct RunLoop::Scheduled {
    uint64_t id = 0;
    ScheduleKey key;
    Task task;                     // a delayed call, or
    std::shared_ptr<Timer> timer;  // a timer (the loop keeps it alive)
    const void* target = nullptr;
    std::string selector;
    std::vector<std::string> modes;
};

struct RunLoop::Source {
    SourceId id = 0;
    int fd = -1;
    unsigned events = 0;
    FdCallback callback;
    std::string mode;
};

struct RunLoop::Participant {
    PollParticipant calls;
    std::vector<std::string> modes;
    bool dispatching = false;
    bool removed = false;
    uint64_t preparedBy = 0;  // the turn whose poll results it waits for
};

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kConditionPollInterval = 0.005;

double realNow() { return Clock::monotonic()->now(); }

double sanitizeSeconds(double seconds)
{
    if (std::isnan(seconds) || seconds < 0)
        return 0;
    return seconds;
}

// A callback that throws must not take the loop (and the application) down
// with it; the failure is logged and the loop goes on with its next piece of work.
template <class F>
void invokeSafely(const char* what, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        log(std::string("uncaught exception in run-loop ") + what + ": " + e.what());
    } catch (...) {
        log(std::string("uncaught exception in run-loop ") + what);
    }
}

thread_local std::shared_ptr<RunLoop> t_loop;

}  // namespace

RunLoop::RunLoop(bool isMainLoop)
    : isMainLoop_(isMainLoop), owner_(std::this_thread::get_id()),
      clock_(Clock::monotonic()), commonModes_{std::string(kDefaultRunLoopMode), std::string(kTrackingRunLoopMode)}
{
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        log(std::string("RunLoop: cannot make a wake descriptor: ") + std::strerror(errno));
}

RunLoop::~RunLoop()
{
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

std::shared_ptr<RunLoop> RunLoop::make(bool isMainLoop) { return std::shared_ptr<RunLoop>(new RunLoop(isMainLoop)); }

RunLoop& RunLoop::main()
{
    // Never destroyed: work still posted to it at exit may refer to objects
    // whose static destructors have already run.
    static std::shared_ptr<RunLoop>* const loop = new std::shared_ptr<RunLoop>(make(true));
    return **loop;
}

RunLoop& RunLoop::current()
{
    if (Thread::isMainThread())
        return main();
    if (!t_loop)
        t_loop = make(false);
    return *t_loop;
}

bool RunLoop::setMainThread() { return Thread::setMainThread(); }

bool RunLoop::isCurrent() const { return isMainLoop_ ? Thread::isMainThread() : owner_ == std::this_thread::get_id(); }

bool RunLoop::checkOwner(const char* what) const
{
    if (isCurrent())
        return true;
    log(std::string("RunLoop::") + what + ": a loop runs only on its own thread");
    return false;
}

// --- scheduling ---

void RunLoop::wake()
{
    if (wakeFd_ < 0)
        return;
    uint64_t one = 1;
    // A full counter (EAGAIN) already means "wake up"; nothing is lost.
    ssize_t written = write(wakeFd_, &one, sizeof one);
    (void)written;
}

void RunLoop::post(Task task, std::string_view mode)
{
    if (!task)
        return;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(PostedTask{nextSeq_++, std::move(task), std::string(mode)});
    }
    wake();
}

void RunLoop::insertScheduledLocked(const std::shared_ptr<Scheduled>& entry)
{
    schedule_[entry->key] = entry;
    scheduledById_[entry->id] = entry->key;
}

void RunLoop::removeScheduledLocked(uint64_t id)
{
    auto it = scheduledById_.find(id);
    if (it == scheduledById_.end())
        return;
    schedule_.erase(it->second);
    scheduledById_.erase(it);
}

RunLoop::CallId RunLoop::performAfterDelay(double delaySeconds, Task task, const void* target, std::string selector,
                                           std::string_view mode)
{
    if (!task)
        return 0;
    auto entry = std::make_shared<Scheduled>();
    entry->task = std::move(task);
    entry->target = target;
    entry->selector = std::move(selector);
    entry->modes.emplace_back(mode);
    CallId id;
    {
        std::lock_guard lock(mutex_);
        id = entry->id = nextId_++;
        entry->key = {clock_->now() + sanitizeSeconds(delaySeconds), nextSeq_++};
        insertScheduledLocked(entry);
    }
    wake();
    return id;
}

bool RunLoop::cancelPerform(CallId id)
{
    std::lock_guard lock(mutex_);
    auto it = scheduledById_.find(id);
    if (it == scheduledById_.end() || schedule_.at(it->second)->timer)
        return false;
    removeScheduledLocked(id);
    return true;
}

size_t RunLoop::cancelPreviousPerformRequests(const void* target)
{
    std::lock_guard lock(mutex_);
    return std::erase_if(schedule_, [&](const auto& item) {
        const auto& entry = item.second;
        if (entry->timer || entry->target != target)
            return false;
        scheduledById_.erase(entry->id);
        return true;
    });
}

size_t RunLoop::cancelPreviousPerformRequests(const void* target, std::string_view selector)
{
    std::lock_guard lock(mutex_);
    return std::erase_if(schedule_, [&](const auto& item) {
        const auto& entry = item.second;
        if (entry->timer || entry->target != target || entry->selector != selector)
            return false;
        scheduledById_.erase(entry->id);
        return true;
    });
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, std::string_view mode)
{
    if (!timer)
        return;
    {
        // Lock order everywhere: the loop's mutex before a timer's.
        std::lock_guard lock(mutex_);
        std::lock_guard timerLock(timer->mutex_);
        if (!timer->valid_)
            return;
        auto scheduledOn = timer->loop_.lock();
        if (scheduledOn && scheduledOn.get() != this) {
            log("RunLoop::addTimer: the timer is already scheduled on another loop");
            return;
        }
        if (scheduledOn) {
            auto it = scheduledById_.find(timer->scheduleId_);
            if (it != scheduledById_.end()) {
                auto& modes = schedule_.at(it->second)->modes;
                if (std::find(modes.begin(), modes.end(), mode) == modes.end()) {
                    modes.emplace_back(mode);
                    timer->modes_ = modes;
                }
                return;
            }
        }
        scheduleTimerLocked(timer, {std::string(mode)});
    }
    wake();
}

void RunLoop::scheduleTimerLocked(const std::shared_ptr<Timer>& timer, std::vector<std::string> modes)
{
    auto entry = std::make_shared<Scheduled>();
    entry->id = nextId_++;
    entry->timer = timer;
    entry->modes = modes;
    entry->key = {clock_->now() + sanitizeSeconds(timer->interval_), nextSeq_++};
    insertScheduledLocked(entry);
    timer->loop_ = weak_from_this();
    timer->modes_ = std::move(modes);
    timer->scheduleId_ = entry->id;
    timer->fireDate_ = entry->key.first;
}

bool RunLoop::restartTimer(const std::shared_ptr<Timer>& timer)
{
    {
        std::lock_guard lock(mutex_);
        std::lock_guard timerLock(timer->mutex_);
        if ((!timer->valid_ && !timer->spent_) || timer->loop_.lock().get() != this)
            return false;
        // Pending (or, for a repeating timer, its next firing): moved, under a
        // new id so that a one-shot restarted by its own callback stays scheduled.
        removeScheduledLocked(timer->scheduleId_);
        scheduleTimerLocked(timer, timer->modes_);
        timer->valid_ = true;
        timer->spent_ = false;
    }
    wake();
    return true;
}

void RunLoop::removeTimer(uint64_t id)
{
    std::lock_guard lock(mutex_);
    removeScheduledLocked(id);
}

RunLoop::SourceId RunLoop::addSource(int fd, unsigned events, FdCallback callback, std::string_view mode)
{
    if (fd < 0 || !callback) {
        log("RunLoop::addSource: no descriptor or no callback");
        return 0;
    }
    auto source = std::make_shared<Source>();
    source->fd = fd;
    source->events = events & (kFdRead | kFdWrite);
    source->callback = std::move(callback);
    source->mode = mode;
    SourceId id;
    {
        std::lock_guard lock(mutex_);
        id = source->id = nextId_++;
        sources_[id] = source;
    }
    wake();
    return id;
}

bool RunLoop::setSourceEvents(SourceId id, unsigned events)
{
    {
        std::lock_guard lock(mutex_);
        auto it = sources_.find(id);
        if (it == sources_.end())
            return false;
        it->second->events = events & (kFdRead | kFdWrite);
    }
    wake();
    return true;
}

bool RunLoop::removeSource(SourceId id)
{
    std::lock_guard lock(mutex_);
    return sources_.erase(id) > 0;
}

RunLoop::SourceId RunLoop::addPollParticipant(PollParticipant participant, const std::vector<std::string>& modes)
{
    if (!checkOwner("addPollParticipant") || !participant.prepare || !participant.dispatch)
        return 0;
    auto entry = std::make_shared<Participant>();
    entry->calls = std::move(participant);
    entry->modes = modes;
    std::lock_guard lock(mutex_);
    SourceId id = nextId_++;
    participants_[id] = std::move(entry);
    return id;
}

bool RunLoop::removePollParticipant(SourceId id)
{
    auto it = participants_.find(id);
    if (it == participants_.end())
        return false;
    it->second->removed = true;  // an outer turn holding it skips its dispatch
    participants_.erase(it);
    return true;
}

void RunLoop::addCommonMode(std::string_view mode)
{
    std::lock_guard lock(mutex_);
    if (std::find(commonModes_.begin(), commonModes_.end(), mode) == commonModes_.end())
        commonModes_.emplace_back(mode);
}

// --- handing work between threads ---

namespace {

struct Waiter {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    bool ran = false;
    std::exception_ptr exception;
};

// Signals the waiter when the posted task is destroyed, whether it ran or
// the loop was discarded with the task still queued: a waiting thread must
// not hang on a loop that will never run its work.
struct Completion {
    std::shared_ptr<Waiter> waiter;
    ~Completion()
    {
        {
            std::lock_guard lock(waiter->mutex);
            waiter->done = true;
        }
        waiter->condition.notify_all();
    }
};

}  // namespace

void RunLoop::performAndWait(Task task, std::string_view mode)
{
    if (!task)
        return;
    if (isCurrent()) {
        task();
        return;
    }
    auto waiter = std::make_shared<Waiter>();
    {
        auto completion = std::make_shared<Completion>();
        completion->waiter = waiter;
        post(
            [task = std::move(task), completion] {
                try {
                    task();
                } catch (...) {
                    completion->waiter->exception = std::current_exception();
                }
                completion->waiter->ran = true;
            },
            mode);
    }
    std::exception_ptr failure;
    bool ran;
    {
        std::unique_lock lock(waiter->mutex);
        waiter->condition.wait(lock, [&] { return waiter->done; });
        // Taken over by this thread, so the exception dies here rather than
        // with whichever thread happens to drop the waiter last.
        failure = std::move(waiter->exception);
        ran = waiter->ran;
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!ran)
        log("RunLoop::performAndWait: the loop was discarded before the work ran");
}

void RunLoop::performOnMainThread(Task task, bool waitUntilDone)
{
    if (waitUntilDone)
        main().performAndWait(std::move(task));
    else
        main().post(std::move(task));
}

// --- running ---

bool RunLoop::matchesMode(std::string_view registered, std::string_view mode) const
{
    if (registered == kCommonRunLoopModes)
        return std::find(commonModes_.begin(), commonModes_.end(), mode) != commonModes_.end();
    return registered == mode;
}

bool RunLoop::matchesMode(const std::vector<std::string>& modes, std::string_view mode) const
{
    return std::any_of(modes.begin(), modes.end(), [&](const std::string& m) { return matchesMode(m, mode); });
}

bool RunLoop::hasReadyWorkLocked(std::string_view mode, double now) const
{
    for (const auto& task : tasks_) {
        if (matchesMode(task.mode, mode))
            return true;
    }
    for (const auto& [key, entry] : schedule_) {
        if (key.first > now)
            break;
        if (matchesMode(entry->modes, mode))
            return true;
    }
    return false;
}

bool RunLoop::consumeStop() { return stopRequests_.exchange(0) > 0; }

void RunLoop::stop()
{
    stopRequests_.store(1);
    wake();
}

size_t RunLoop::turn(std::string_view mode, double realDeadline)
{
    modeStack_.emplace_back(mode);
    struct PopMode {
        std::vector<std::string>& stack;
        ~PopMode() { stack.pop_back(); }
    } popMode{modeStack_};

    std::vector<pollfd> fds;
    std::vector<SourceId> fdSources;
    int timeoutMs = -1;
    {
        std::lock_guard lock(mutex_);
        double now = clock_->now();
        double wait = kInfinity;
        if (hasReadyWorkLocked(mode, now)) {
            wait = 0;
        } else if (!clock_->isManual()) {
            for (const auto& [key, entry] : schedule_) {
                if (matchesMode(entry->modes, mode)) {
                    wait = std::max(0.0, key.first - now);
                    break;
                }
            }
        }
        if (realDeadline < kInfinity)
            wait = std::min(wait, std::max(0.0, realDeadline - realNow()));
        if (wait < kInfinity) {
            // Rounded up: waking a little early would only spin until the timer is due.
            timeoutMs = static_cast<int>(std::min<double>(std::ceil(wait * 1000.0), INT_MAX));
        }
        fds.push_back(pollfd{wakeFd_, POLLIN, 0});
        fdSources.push_back(0);
        for (const auto& [id, source] : sources_) {
            if (source->events == 0 || !matchesMode(source->mode, mode))
                continue;
            short interest = 0;
            if (source->events & kFdRead)
                interest |= POLLIN;
            if (source->events & kFdWrite)
                interest |= POLLOUT;
            fds.push_back(pollfd{source->fd, interest, 0});
            fdSources.push_back(id);
        }
    }

    // Participants add their descriptors and may shorten the wait. A nested
    // turn prepares them afresh, which makes this turn's results stale: a
    // participant is then dispatched only by the turn that prepared it last.
    static thread_local uint64_t turnCounter = 0;
    const uint64_t thisTurn = ++turnCounter;
    struct Prepared {
        std::shared_ptr<Participant> participant;
        size_t first, count;
    };
    std::vector<Prepared> prepared;
    for (const auto& [id, participant] : std::map(participants_)) {
        if (participant->dispatching || participant->removed || !matchesMode(participant->modes, mode))
            continue;
        const size_t first = fds.size();
        double allowed = participant->calls.prepare(fds);
        participant->preparedBy = thisTurn;
        prepared.push_back({participant, first, fds.size() - first});
        if (allowed >= 0)
            timeoutMs = std::min(timeoutMs < 0 ? INT_MAX : timeoutMs,
                                 static_cast<int>(std::min<double>(std::ceil(allowed * 1000.0), INT_MAX)));
    }

    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0 && errno != EINTR)
        log(std::string("RunLoop: poll failed: ") + std::strerror(errno));
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        uint64_t count;
        ssize_t got = read(wakeFd_, &count, sizeof count);
        (void)got;
    }

    size_t handled = 0;
    uint64_t seqLimit;
    double now;
    {
        std::lock_guard lock(mutex_);
        seqLimit = nextSeq_;
        now = clock_->now();
    }

    // 0. Participants, with the results of their own descriptors.
    for (const auto& [participant, first, count] : prepared) {
        if (participant->removed || participant->preparedBy != thisTurn)
            continue;
        participant->dispatching = true;
        bool didWork = false;
        // Named copies: the fuzz build's clang cannot capture structured bindings.
        invokeSafely("poll participant", [&, p = participant, f = first, c = count] {
            didWork = p->calls.dispatch(std::span(fds).subspan(f, c));
        });
        participant->dispatching = false;
        handled += didWork;
    }

    // 1. Descriptor sources that are ready.
    for (size_t i = 1; ready > 0 && i < fdSources.size(); ++i) {
        short revents = fds[i].revents;
        if (revents == 0)
            continue;
        std::shared_ptr<Source> source;
        unsigned interest;
        {
            std::lock_guard lock(mutex_);
            auto it = sources_.find(fdSources[i]);
            if (it == sources_.end())
                continue;  // removed by an earlier callback of this turn
            source = it->second;
            interest = source->events;
            if (revents & POLLNVAL)
                sources_.erase(it);
        }
        unsigned events = 0;
        if (revents & (POLLIN | POLLHUP))
            events |= kFdRead & interest;
        if (revents & POLLOUT)
            events |= kFdWrite;
        if (revents & (POLLERR | POLLNVAL | POLLHUP))
            events |= kFdError;
        invokeSafely("source", [&] { source->callback(source->fd, events); });
        ++handled;
    }

    // 2. Tasks posted before this turn, one at a time so that each sees the
    //    effects of the one before.
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(tasks_.begin(), tasks_.end(),
                                   [&](const PostedTask& t) { return t.seq < seqLimit && matchesMode(t.mode, mode); });
            if (it == tasks_.end())
                break;
            task = std::move(it->task);
            tasks_.erase(it);
        }
        invokeSafely("task", task);
        ++handled;
    }

    // 3. Delayed calls and timers that were due when the turn began, taken
    //    one at a time: a call cancelled by an earlier one never runs.
    for (;;) {
        std::shared_ptr<Scheduled> entry;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [key, candidate] : schedule_) {
                if (key.first > now)
                    break;
                if (key.second < seqLimit && matchesMode(candidate->modes, mode)) {
                    entry = candidate;
                    break;
                }
            }
            if (!entry)
                break;
            removeScheduledLocked(entry->id);
            if (entry->timer && entry->timer->repeats_) {
                // Next firing: the first multiple of the interval after now,
                // counted from the previous due time (firings the loop was too
                // busy for are skipped, not bunched).
                double interval = std::max(entry->timer->interval_, 1e-4);
                double due = entry->key.first + interval;
                if (due <= now)
                    due += interval * (std::floor((now - due) / interval) + 1);
                auto next = std::make_shared<Scheduled>(*entry);
                next->key = {due, nextSeq_++};
                insertScheduledLocked(next);
                std::lock_guard timerLock(entry->timer->mutex_);
                entry->timer->fireDate_ = due;
            }
        }
        if (entry->timer)
            invokeSafely("timer", [&] { entry->timer->fire(); });
        else
            invokeSafely("delayed call", entry->task);
        ++handled;
    }
    return handled;
}

void RunLoop::run(std::string_view mode)
{
    if (!checkOwner("run"))
        return;
    while (!consumeStop())
        turn(mode, kInfinity);
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds, std::string_view mode)
{
    if (!checkOwner("runUntil"))
        return condition && condition();
    double deadline = realNow() + sanitizeSeconds(timeoutSeconds);
    for (;;) {
        if (condition && condition())
            return true;
        double now = realNow();
        if (consumeStop() || now >= deadline)
            return condition && condition();
        // The condition may be made true by another thread that has no reason
        // to wake this loop, so it is looked at again at least this often.
        turn(mode, std::min(deadline, now + kConditionPollInterval));
    }
}

void RunLoop::runFor(double seconds, std::string_view mode)
{
    if (!checkOwner("runFor"))
        return;
    double deadline = realNow() + sanitizeSeconds(seconds);
    while (!consumeStop() && realNow() < deadline)
        turn(mode, deadline);
}

bool RunLoop::runMode(std::string_view mode, double timeoutSeconds)
{
    if (!checkOwner("runMode"))
        return false;
    double deadline = realNow() + sanitizeSeconds(timeoutSeconds);
    for (;;) {
        if (consumeStop())
            return false;
        if (turn(mode, deadline) > 0)
            return true;
        if (realNow() >= deadline)
            return false;
    }
}

size_t RunLoop::runOnce(double maxWaitSeconds, std::string_view mode)
{
    if (!checkOwner("runOnce"))
        return 0;
    return turn(mode, realNow() + sanitizeSeconds(maxWaitSeconds));
}

std::string RunLoop::currentMode() const
{
    if (!isCurrent() || modeStack_.empty())
        return {};
    return modeStack_.back();
}

// --- time ---

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    if (!clock)
        clock = Clock::monotonic();
    {
        std::lock_guard lock(mutex_);
        double shift = clock->now() - clock_->now();
        clock_ = std::move(clock);
        std::map<ScheduleKey, std::shared_ptr<Scheduled>> moved;
        for (auto& [key, entry] : schedule_) {
            entry->key.first += shift;
            moved[entry->key] = entry;
            scheduledById_[entry->id] = entry->key;
            if (entry->timer) {
                std::lock_guard timerLock(entry->timer->mutex_);
                entry->timer->fireDate_ = entry->key.first;
            }
        }
        schedule_ = std::move(moved);
    }
    wake();
}

std::shared_ptr<Clock> RunLoop::clock() const
{
    std::lock_guard lock(mutex_);
    return clock_;
}

double RunLoop::now() const
{
    std::lock_guard lock(mutex_);
    return clock_->now();
}

}  // namespace fnd
