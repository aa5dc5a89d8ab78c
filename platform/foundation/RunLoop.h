#pragma once

#include "foundation/Clock.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace fnd {

class Timer;

// Another event loop folded into a run loop's turns (a library's own main
// context, driven from our loop rather than on a thread of its own).
// `prepare` runs before the turn's poll: it appends the descriptors it wants
// watched and answers how long it lets the poll wait (seconds; negative for
// no limit). `dispatch` runs after the poll with exactly the descriptors it
// appended, their revents filled in, and answers whether it handled
// anything. A participant is not asked again while it is dispatching, so a
// nested turn made from inside its callbacks leaves it alone.
struct PollParticipant {
    std::function<double(std::vector<pollfd>& fds)> prepare;
    std::function<bool(std::span<pollfd> fds)> dispatch;
};

// The names of the run-loop modes used by the system. Work registered in the
// common modes runs in each of the modes in the common set (the default mode
// and the tracking mode, plus any added with addCommonMode), but not in a
// private mode such as the one a synchronous HTTP request turns the loop in.
inline constexpr std::string_view kDefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline constexpr std::string_view kCommonRunLoopModes = "kCFRunLoopCommonModes";
inline constexpr std::string_view kTrackingRunLoopMode = "UITrackingRunLoopMode";

// Readiness of a file-descriptor source (a bit set).
enum FdEvent : unsigned {
    kFdRead = 1,   // readable, or the peer hung up (a read then returns 0)
    kFdWrite = 2,  // writable
    kFdError = 4,  // error condition or descriptor not open; reported whatever was asked for
};

// One thread's event loop: posted tasks, delayed calls, timers and
// file-descriptor sources, all run on the thread that owns the loop.
//
// Each turn polls the loop's descriptors plus a wake descriptor (an eventfd
// that any thread writes to when it adds work) for as long as nothing is due,
// then runs, in this order: the ready descriptor sources, the tasks that were
// posted before the turn began, and the delayed calls and timers that were due
// when it began (in due-time order; equal due times in the order they were
// scheduled). Work added during a turn runs on the next one, so a call that
// re-posts itself with no delay cannot starve the loop.
//
// Anything that schedules or cancels work may be called from any thread; the
// run methods only from the loop's own thread (elsewhere they log and return).
// Callbacks may turn the loop again themselves (a nested run).
//
// Due times are on the loop's Clock (real monotonic time unless a test sets a
// ManualClock). Timeouts of the run methods are always real time: they bound
// how long the caller blocks, and a test's safety timeout must expire even
// when its manual clock stands still.
class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    using Task = std::function<void()>;
    using FdCallback = std::function<void(int fd, unsigned events)>;
    using CallId = uint64_t;
    using SourceId = uint64_t;

    // The main thread's loop. The main thread is the process's initial thread
    // unless setMainThread() named another (see Thread): asking for the main
    // loop does not make a thread main, so a worker that posts to it before
    // the main thread has touched it cannot take its place. Any thread may ask
    // for it, to post work to it; only the main thread runs it.
    static RunLoop& main();
    // The calling thread's loop, made on first use.
    static RunLoop& current();
    // Names the calling thread as main; see Thread::setMainThread. Call it
    // before anything uses the main loop (a program whose loop runs on some
    // other thread than its first one).
    static bool setMainThread();

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // --- scheduling (any thread) ---

    // Runs `task` on a later turn of the loop, in posting order.
    void post(Task task, std::string_view mode = kCommonRunLoopModes);

    // Runs `task` once `delaySeconds` have passed on the loop's clock (a delay
    // of 0 or less means the next turn). `target` (an identity, never
    // dereferenced) and `selector` (any tag) let the caller cancel pending
    // calls later. Returns an id for cancelPerform.
    CallId performAfterDelay(double delaySeconds, Task task, const void* target = nullptr, std::string selector = {},
                             std::string_view mode = kDefaultRunLoopMode);
    // Cancels one pending delayed call; false when it already ran or was cancelled.
    bool cancelPerform(CallId id);

    // The same, calling `call` with `target` only if it still lives when the
    // call is due (the loop holds it weakly). The target's address is the
    // identity for cancelPreviousPerformRequests.
    template <class T>
    CallId performAfterDelay(double delaySeconds, std::weak_ptr<T> target,
                             std::type_identity_t<std::function<void(T&)>> call, std::string selector = {},
                             std::string_view mode = kDefaultRunLoopMode)
    {
        const void* identity = target.lock().get();
        if (!identity || !call)
            return 0;
        return performAfterDelay(
            delaySeconds,
            [target = std::move(target), call = std::move(call)] {
                if (auto alive = target.lock())
                    call(*alive);
            },
            identity, std::move(selector), mode);
    }
    // Cancels every pending delayed call made with this target (and, in the
    // second form, this selector). Returns how many were cancelled.
    size_t cancelPreviousPerformRequests(const void* target);
    size_t cancelPreviousPerformRequests(const void* target, std::string_view selector);

    // Schedules a timer on this loop in `mode` (again with another mode to
    // add it to that one too). Its first firing is its interval after now.
    void addTimer(const std::shared_ptr<Timer>& timer, std::string_view mode = kDefaultRunLoopMode);

    // Watches a descriptor; `callback` gets the fd and the FdEvent bits that
    // are ready. The descriptor should be non-blocking: readiness seen by one
    // turn may have been consumed by a nested turn before the callback runs.
    // A descriptor that turns out not to be open is reported once with
    // kFdError and then dropped, rather than spinning the loop.
    SourceId addSource(int fd, unsigned events, FdCallback callback, std::string_view mode = kDefaultRunLoopMode);
    bool setSourceEvents(SourceId id, unsigned events);
    // After this returns on the loop's thread the callback is never called
    // again, not even later in the same turn.
    bool removeSource(SourceId id);

    // Folds a participant into the turns made in any of `modes` (the loop's
    // thread only). removePollParticipant, once it returns, guarantees that
    // neither function is called again.
    SourceId addPollParticipant(PollParticipant participant, const std::vector<std::string>& modes);
    bool removePollParticipant(SourceId id);

    // Adds a mode to the common set of this loop.
    void addCommonMode(std::string_view mode);

    // Hands `task` to this loop's thread and waits until it has run. Runs it
    // inline when called on that thread (waiting would deadlock). An
    // exception thrown by the task is rethrown to the caller.
    void performAndWait(Task task, std::string_view mode = kCommonRunLoopModes);

    // performSelectorOnMainThread: without waiting, or waiting until done.
    static void performOnMainThread(Task task, bool waitUntilDone = false);

    // Wakes the loop so that it looks at its work again.
    void wake();

    // --- running (the loop's own thread) ---

    // Turns the loop until stop() is called.
    void run(std::string_view mode = kDefaultRunLoopMode);
    // Makes the innermost run()/runUntil/runFor on this loop return after its
    // current turn. Safe from any thread.
    void stop();
    // Turns the loop until `condition` holds (checked before the first turn
    // and after each one), stop() is called or `timeoutSeconds` of real time
    // have passed. Returns the final value of the condition. A condition that
    // another thread makes true without waking the loop is still noticed
    // within a few milliseconds.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds,
                  std::string_view mode = kDefaultRunLoopMode);
    // Turns the loop for `seconds` of real time (or until stop()).
    void runFor(double seconds, std::string_view mode = kDefaultRunLoopMode);
    // Turns the loop until one turn has handled something or `timeoutSeconds`
    // of real time have passed; true when something was handled.
    bool runMode(std::string_view mode, double timeoutSeconds);
    // One turn: waits up to `maxWaitSeconds` (real time) for work, runs what
    // is ready, returns how many callbacks ran.
    size_t runOnce(double maxWaitSeconds = 0, std::string_view mode = kDefaultRunLoopMode);

    // The mode of the innermost running turn, or empty when not running.
    std::string currentMode() const;
    bool isCurrent() const;

    // --- time ---

    // Replaces the clock. Pending delayed calls and timers keep their
    // remaining delay, measured on the new clock from now on.
    void setClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> clock() const;
    double now() const;

private:
    friend class Timer;
    struct Scheduled;
    struct Source;
    struct Participant;
    struct PostedTask {
        uint64_t seq;
        Task task;
        std::string mode;
    };
    using ScheduleKey = std::pair<double, uint64_t>;  // due time, then scheduling order

    RunLoop(bool isMainLoop);
    static std::shared_ptr<RunLoop> make(bool isMainLoop);

    bool checkOwner(const char* what) const;
    bool matchesMode(const std::vector<std::string>& modes, std::string_view mode) const;
    bool matchesMode(std::string_view registered, std::string_view mode) const;
    bool hasReadyWorkLocked(std::string_view mode, double now) const;
    size_t turn(std::string_view mode, double realDeadline);
    void insertScheduledLocked(const std::shared_ptr<Scheduled>& entry);
    void removeScheduledLocked(uint64_t id);
    void scheduleTimerLocked(const std::shared_ptr<Timer>& timer, std::vector<std::string> modes);
    bool restartTimer(const std::shared_ptr<Timer>& timer);
    void removeTimer(uint64_t id);
    bool consumeStop();

    const bool isMainLoop_;
    const std::thread::id owner_;
    int wakeFd_ = -1;

    mutable std::mutex mutex_;
    std::shared_ptr<Clock> clock_;
    uint64_t nextSeq_ = 1;
    uint64_t nextId_ = 1;
    std::deque<PostedTask> tasks_;
    std::map<ScheduleKey, std::shared_ptr<Scheduled>> schedule_;
    std::unordered_map<uint64_t, ScheduleKey> scheduledById_;
    std::map<SourceId, std::shared_ptr<Source>> sources_;
    std::vector<std::string> commonModes_;
    std::map<SourceId, std::shared_ptr<Participant>> participants_;  // owner thread only

    std::atomic<int> stopRequests_{0};
    std::vector<std::string> modeStack_;  // owner thread only
};

}  // namespace fnd
