#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace fnd {

// A queue of blocks run in the background or on the main thread.
//
// - main(): blocks run on the main thread's run loop, in order, in the
//   common modes.
// - createSerial(label): blocks run one at a time, in order, on worker
//   threads of a shared pool.
// - global(): blocks run concurrently on the shared pool.
//
// The pool grows when every worker is busy (up to a generous cap), so a block
// that waits for another queue does not starve the pool of the thread that
// other queue needs. A queue stays alive while it has work pending, even if
// its creator let go of it.
//
// sync() waits until the block has run. The block runs on the calling thread
// once it is its turn, as the platform's queues do. Where waiting could never
// end, sync runs the block at once instead: on the main queue from the main
// thread, and on a serial queue from a block of that same queue (the platform
// would deadlock or crash in both cases).
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Task = std::function<void()>;
    enum class Kind { Main, Serial, Concurrent };

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global();
    static std::shared_ptr<DispatchQueue> createSerial(std::string label);

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    void async(Task task);
    // An exception thrown by the block is rethrown to the caller.
    void sync(Task task);
    // Runs the block asynchronously once `delaySeconds` have passed: on the
    // main queue measured on the main loop's clock, elsewhere in real time.
    void after(double delaySeconds, Task task);

    const std::string& label() const { return label_; }
    Kind kind() const { return kind_; }

private:
    struct SyncTurn;
    struct Item {
        Task task;
        std::shared_ptr<SyncTurn> turn;  // set for a sync caller waiting for its turn
    };

    DispatchQueue(Kind kind, std::string label);
    void scheduleDrainLocked();
    void drain();
    void finishSyncTurn();
    bool isRunningOnCallingThread() const;

    const Kind kind_;
    const std::string label_;

    // Serial queues only.
    std::mutex mutex_;
    std::deque<Item> items_;
    bool active_ = false;  // a drain or a sync caller owns the queue
};

}  // namespace fnd
