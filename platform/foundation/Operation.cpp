#include "foundation/Operation.h"

#include "foundation/Log.h"

#include <algorithm>

namespace fnd {

namespace {

class BlockOperation final : public Operation {
public:
    explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}
    void main() override
    {
        if (block_)
            block_();
    }

private:
    std::function<void()> block_;
};

}  // namespace

std::shared_ptr<Operation> Operation::withBlock(std::function<void()> block)
{
    return std::make_shared<BlockOperation>(std::move(block));
}

void Operation::notify(std::string_view key)
{
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : observers_)
            observers.push_back(entry.second);
    }
    for (const auto& observer : observers)
        (*observer)(*this, key);
}

void Operation::setState(bool Operation::*field, std::string_view key, bool value)
{
    std::function<void()> completion;
    {
        std::lock_guard lock(mutex_);
        if (this->*field == value)
            return;
        this->*field = value;
        if (field == &Operation::finished_ && value) {
            completion = std::move(completion_);
            finishedCondition_.notify_all();
        }
    }
    notify(key);
    if (completion)
        completion();
}

bool Operation::claimStart()
{
    std::lock_guard lock(mutex_);
    if (started_ || finished_) {
        log("An operation was started twice; the second start is ignored");
        return false;
    }
    if (!ready_ && !cancelled_) {
        log("An operation was started before its dependencies finished; it is not run");
        return false;
    }
    started_ = true;
    return true;
}

void Operation::start()
{
    if (!claimStart())
        return;
    if (isCancelled()) {
        setState(&Operation::finished_, kIsFinishedKey, true);
        return;
    }
    setState(&Operation::executing_, kIsExecutingKey, true);
    main();
    if (!isConcurrent())
        markFinished();
}

bool Operation::markExecuting()
{
    if (!claimStart())
        return false;
    setState(&Operation::executing_, kIsExecutingKey, true);
    return true;
}

void Operation::markFinished()
{
    setState(&Operation::executing_, kIsExecutingKey, false);
    setState(&Operation::finished_, kIsFinishedKey, true);
}

void Operation::cancel()
{
    bool becameReady = false;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || finished_)
            return;
        // A cancelled operation no longer waits for its dependencies: it
        // only has to finish.
        becameReady = !ready_;
        ready_ = true;
    }
    setState(&Operation::cancelled_, kIsCancelledKey, true);
    if (becameReady)
        notify(kIsReadyKey);
}

bool Operation::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(mutex_);
    return executing_;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

bool Operation::isReady() const
{
    std::lock_guard lock(mutex_);
    return ready_;
}

void Operation::addDependency(const std::shared_ptr<Operation>& other)
{
    if (!other || other.get() == this)
        return;
    {
        std::lock_guard lock(mutex_);
        if (std::find(dependencies_.begin(), dependencies_.end(), other) != dependencies_.end())
            return;
        dependencies_.push_back(other);
    }
    std::weak_ptr<Operation> weakSelf = weak_from_this();
    other->addObserver([weakSelf](Operation&, std::string_view key) {
        if (key == kIsFinishedKey)
            if (auto self = weakSelf.lock())
                self->dependencyFinished();
    });
    dependencyFinished();
}

void Operation::removeDependency(const std::shared_ptr<Operation>& other)
{
    {
        std::lock_guard lock(mutex_);
        std::erase(dependencies_, other);
    }
    dependencyFinished();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const
{
    std::lock_guard lock(mutex_);
    return dependencies_;
}

void Operation::dependencyFinished()
{
    bool ready;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        ready = std::all_of(dependencies_.begin(), dependencies_.end(),
                            [](const std::shared_ptr<Operation>& d) { return d->isFinished(); });
    }
    setState(&Operation::ready_, kIsReadyKey, ready);
}

Operation::QueuePriority Operation::queuePriority() const
{
    std::lock_guard lock(mutex_);
    return priority_;
}

void Operation::setQueuePriority(QueuePriority priority)
{
    std::lock_guard lock(mutex_);
    priority_ = priority;
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(mutex_);
    completion_ = std::move(block);
}

Operation::ObserverId Operation::addObserver(Observer observer)
{
    std::lock_guard lock(mutex_);
    ObserverId id = nextObserver_++;
    observers_.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
    return id;
}

void Operation::removeObserver(ObserverId id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Operation::waitUntilFinished()
{
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [&] { return finished_; });
}

}  // namespace fnd
