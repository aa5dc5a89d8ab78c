#include "foundation/OperationQueue.h"

#include "foundation/Thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fnd {

struct OperationQueue::State : std::enable_shared_from_this<State> {
    struct Entry {
        std::shared_ptr<Operation> operation;
        Operation::ObserverId observer;
        bool started = false;
    };

    mutable std::mutex mutex;
    std::condition_variable emptied;
    std::vector<Entry> entries;  // in the order added
    int width = kDefaultMaxConcurrentOperationCount;
    bool suspended = false;
    int running = 0;

    int effectiveWidth() const
    {
        if (width > 0)
            return width;
        return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }

    // Starts what the width allows, each on a thread of its own.
    void startReady()
    {
        std::vector<std::shared_ptr<Operation>> starting;
        {
            std::lock_guard lock(mutex);
            while (!suspended && running < effectiveWidth()) {
                Entry* best = nullptr;
                for (auto& entry : entries) {
                    if (entry.started || !entry.operation->isReady())
                        continue;
                    if (!best || entry.operation->queuePriority() > best->operation->queuePriority())
                        best = &entry;
                }
                if (!best)
                    break;
                best->started = true;
                ++running;
                starting.push_back(best->operation);
            }
        }
        for (auto& operation : starting)
            Thread::detach([operation] { operation->start(); }, "operation");
    }

    void finished(Operation& operation)
    {
        {
            std::lock_guard lock(mutex);
            auto found = std::find_if(entries.begin(), entries.end(),
                                      [&](const Entry& e) { return e.operation.get() == &operation; });
            if (found == entries.end())
                return;
            if (found->started)
                --running;
            operation.removeObserver(found->observer);
            entries.erase(found);
            if (entries.empty())
                emptied.notify_all();
        }
        startReady();
    }
};

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue()
{
    // Cancelled operations still have to start to finish, suspended or not.
    // A subclass is already gone here: its override could not run anyway.
    OperationQueue::cancelAllOperations();
    setSuspended(false);
    waitUntilAllOperationsAreFinished();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation || operation->isFinished())
        return;
    // The observer holds the state weakly: the state holds the operation.
    std::weak_ptr<State> weakState = state_;
    auto observer = operation->addObserver([weakState](Operation& op, std::string_view key) {
        auto state = weakState.lock();
        if (!state)
            return;
        if (key == Operation::kIsFinishedKey)
            state->finished(op);
        else if (key == Operation::kIsReadyKey)
            state->startReady();
    });
    {
        std::lock_guard lock(state_->mutex);
        state_->entries.push_back({std::move(operation), observer});
    }
    state_->startReady();
}

void OperationQueue::addOperationWithBlock(std::function<void()> block)
{
    addOperation(Operation::withBlock(std::move(block)));
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->width;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->width = count;
    }
    state_->startReady();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->suspended = suspended;
    }
    state_->startReady();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<std::shared_ptr<Operation>> result;
    for (const auto& entry : state_->entries)
        result.push_back(entry.operation);
    return result;
}

size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

void OperationQueue::cancelAllOperations()
{
    // The waiting ones first: a running one that finishes as it is
    // cancelled frees its place, and a waiting one not yet cancelled would
    // then start its work after all.
    std::vector<std::shared_ptr<Operation>> waiting, started;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& entry : state_->entries)
            (entry.started ? started : waiting).push_back(entry.operation);
    }
    for (const auto& operation : waiting)
        operation->cancel();
    for (const auto& operation : started)
        operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(state_->mutex);
    state_->emptied.wait(lock, [&] { return state_->entries.empty(); });
}

}  // namespace fnd
