#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace fnd {

// One unit of work with a life cycle others can watch: ready (every
// dependency finished, or cancelled), executing, finished; cancelled is a
// request the work sees and honours.
//
// A plain operation does its work in main() and is finished when main()
// returns. A self-finishing one (isConcurrent() true) starts its work in
// start() or main() and later calls markFinished() itself, from any thread.
// An operation cancelled before it starts finishes without running, unless
// it replaces start() (see markExecuting) and finishes itself.
//
// Every change of a state is reported once to the observers, on the thread
// that made it, after the change: "isReady", "isExecuting", "isFinished",
// "isCancelled". Safe from any thread.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    enum class QueuePriority : int { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };
    using Observer = std::function<void(Operation&, std::string_view key)>;
    using ObserverId = uint64_t;

    static constexpr std::string_view kIsReadyKey = "isReady";
    static constexpr std::string_view kIsExecutingKey = "isExecuting";
    static constexpr std::string_view kIsFinishedKey = "isFinished";
    static constexpr std::string_view kIsCancelledKey = "isCancelled";

    // An operation whose main() runs `block`.
    static std::shared_ptr<Operation> withBlock(std::function<void()> block);

    Operation() = default;
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Runs the operation on the calling thread: finishes at once when
    // cancelled, otherwise marks it executing and calls main(); a plain
    // operation is then finished. Starting twice, or before it is ready,
    // does nothing (logged).
    virtual void start();
    virtual void main() {}
    virtual bool isConcurrent() const { return false; }

    virtual void cancel();
    bool isCancelled() const;
    // A subclass may answer from its own fields; the queue still acts on
    // the changes reported to the observers.
    virtual bool isExecuting() const;
    virtual bool isFinished() const;
    bool isReady() const;

    // The operation waits for `other` to finish before it is ready.
    void addDependency(const std::shared_ptr<Operation>& other);
    void removeDependency(const std::shared_ptr<Operation>& other);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    QueuePriority queuePriority() const;
    void setQueuePriority(QueuePriority priority);

    // Runs once, on the finishing thread, after the operation finished.
    void setCompletionBlock(std::function<void()> block);

    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

    // Blocks until the operation is finished (not from its own work).
    void waitUntilFinished();

protected:
    // For self-finishing operations: finished (no longer executing).
    void markFinished();
    // For a start() of a subclass's own, which hands the work elsewhere:
    // claims the start and marks the operation executing, cancelled or not
    // (the work then sees the cancel and finishes). False, and nothing
    // changes, when it was started before or is not ready (logged).
    bool markExecuting();

private:
    // Records the start once; false (logged) when it may not happen.
    bool claimStart();
    void setState(bool Operation::*field, std::string_view key, bool value);
    void dependencyFinished();
    void notify(std::string_view key);

    mutable std::mutex mutex_;
    std::condition_variable finishedCondition_;
    bool cancelled_ = false;
    bool executing_ = false;
    bool finished_ = false;
    bool started_ = false;
    bool ready_ = true;
    QueuePriority priority_ = QueuePriority::Normal;
    std::vector<std::shared_ptr<Operation>> dependencies_;
    std::function<void()> completion_;
    std::vector<std::pair<ObserverId, std::shared_ptr<Observer>>> observers_;
    ObserverId nextObserver_ = 1;
};

}  // namespace fnd
