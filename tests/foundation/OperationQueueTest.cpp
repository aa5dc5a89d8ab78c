#include "foundation/OperationQueue.h"
#include "foundation/Thread.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace {

using fnd::Operation;
using fnd::OperationQueue;

// Keeps the order in which operations ran.
struct RunLog {
    std::mutex mutex;
    std::vector<int> order;
    void add(int i)
    {
        std::lock_guard lock(mutex);
        order.push_back(i);
    }
    std::vector<int> snapshot()
    {
        std::lock_guard lock(mutex);
        return order;
    }
};

TEST(OperationQueueTest, TheWidthBoundsHowManyRunAtOnce)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(4);
    std::atomic<int> running{0}, most{0}, done{0};
    for (int i = 0; i < 10; ++i)
        queue.addOperationWithBlock([&] {
            int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {}
            fnd::Thread::sleepFor(0.02);  // long enough for others to overlap
            --running;
            ++done;
        });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(done, 10);
    EXPECT_LE(most, 4);
    EXPECT_GE(most, 2) << "a wide queue runs operations side by side";
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueueTest, ASerialQueueKeepsOrderAndPrioritiesComeFirst)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    RunLog log;
    for (int i = 0; i < 10; ++i)
        queue.addOperationWithBlock([&log, i] { log.add(i); });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.snapshot(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    RunLog ranked;
    queue.setSuspended(true);
    const std::pair<int, Operation::QueuePriority> priorities[] = {{1, Operation::QueuePriority::Low},
                                                                   {2, Operation::QueuePriority::Normal},
                                                                   {3, Operation::QueuePriority::VeryHigh},
                                                                   {4, Operation::QueuePriority::Normal}};
    for (auto [i, priority] : priorities) {
        auto op = Operation::withBlock([&ranked, i = i] { ranked.add(i); });
        op->setQueuePriority(priority);
        queue.addOperation(op);
    }
    fnd::Thread::sleepFor(0.05);
    EXPECT_TRUE(ranked.snapshot().empty()) << "a suspended queue starts nothing";
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ranked.snapshot(), (std::vector<int>{3, 2, 4, 1}));
}

TEST(OperationQueueTest, ADependencyHoldsAnOperationBack)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(4);
    RunLog log;
    std::atomic<bool> release{false};
    auto first = Operation::withBlock([&] {
        while (!release)
            fnd::Thread::sleepFor(0.001);
        log.add(1);
    });
    auto second = Operation::withBlock([&] { log.add(2); });
    second->addDependency(first);
    EXPECT_FALSE(second->isReady());
    queue.addOperation(second);
    queue.addOperation(first);
    EXPECT_TRUE(testing_support::waitUntil([&] { return first->isExecuting(); }, 5));
    EXPECT_FALSE(second->isExecuting());
    release = true;
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.snapshot(), (std::vector<int>{1, 2}));
}

TEST(OperationQueueTest, ACancelledOperationFinishesWithoutRunning)
{
    OperationQueue queue;
    bool ran = false;
    auto op = Operation::withBlock([&] { ran = true; });
    auto blocker = Operation::withBlock([] {});
    op->addDependency(blocker);  // never added: only cancelling makes op ready
    op->cancel();
    EXPECT_TRUE(op->isReady()) << "a cancelled operation no longer waits";
    queue.addOperation(op);
    op->waitUntilFinished();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(op->isCancelled());
    EXPECT_FALSE(op->isExecuting());
}

// Runs until cancelled and finishes as it is cancelled, as a request does
// when its connection is cancelled; notes whether `waiting` was cancelled
// by then.
class FinishingOnCancel final : public Operation {
public:
    bool isConcurrent() const override { return true; }
    void main() override { running = true; }
    void cancel() override
    {
        waitingWasCancelled = waiting && waiting->isCancelled();
        Operation::cancel();
        markFinished();
    }
    std::shared_ptr<Operation> waiting;
    std::atomic<bool> running{false};
    std::atomic<bool> waitingWasCancelled{false};
};

TEST(OperationQueueTest, CancellingAllNeverStartsTheWorkOfOneThatWasWaiting)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::atomic<bool> waitingRan{false};
    auto running = std::make_shared<FinishingOnCancel>();
    running->waiting = Operation::withBlock([&] { waitingRan = true; });
    queue.addOperation(running);
    ASSERT_TRUE(testing_support::waitUntil([&] { return running->running.load(); }, 5));
    queue.addOperation(running->waiting);
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(running->waitingWasCancelled) << "the place the running one freed went to work nobody wanted";
    EXPECT_FALSE(waitingRan);
    EXPECT_TRUE(running->waiting->isFinished());
}

// Finishes when the test says so, from another thread.
class SelfFinishing final : public Operation {
public:
    bool isConcurrent() const override { return true; }
    void main() override { mainRan = true; }
    void finishNow() { markFinished(); }
    std::atomic<bool> mainRan{false};
};

TEST(OperationQueueTest, EachStateChangeIsObservedOnce)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto op = std::make_shared<SelfFinishing>();
    auto dependency = Operation::withBlock([] {});
    std::mutex mutex;
    std::vector<std::string> keys;
    op->addObserver([&](Operation&, std::string_view key) {
        std::lock_guard lock(mutex);
        keys.emplace_back(key);
    });
    op->addDependency(dependency);
    queue.addOperation(op);
    queue.addOperation(dependency);
    EXPECT_TRUE(testing_support::waitUntil([&] { return op->mainRan.load(); }, 5));
    EXPECT_TRUE(op->isExecuting()) << "a self-finishing operation runs on after main()";
    EXPECT_EQ(queue.operationCount(), 1u);
    std::thread([&] { op->finishNow(); }).join();
    queue.waitUntilAllOperationsAreFinished();
    std::lock_guard lock(mutex);
    EXPECT_EQ(keys, (std::vector<std::string>{"isReady", "isReady", "isExecuting", "isExecuting", "isFinished"}));
}

// Takes only operations it made itself, and counts its cancels.
class PickyQueue final : public OperationQueue {
public:
    void addOperation(std::shared_ptr<Operation> operation) override
    {
        if (operation != accepted)
            throw std::invalid_argument("not one of mine");
        OperationQueue::addOperation(std::move(operation));
    }
    void cancelAllOperations() override
    {
        ++cancels;
        OperationQueue::cancelAllOperations();
    }
    std::shared_ptr<Operation> accepted = Operation::withBlock([] {});
    int cancels = 0;
};

TEST(OperationQueueTest, ASubclassDecidesWhatItTakesWhicheverWayItIsReached)
{
    PickyQueue picky;
    OperationQueue& queue = picky;
    EXPECT_THROW(queue.addOperationWithBlock([] {}), std::invalid_argument);
    EXPECT_THROW(queue.addOperation(Operation::withBlock([] {})), std::invalid_argument);
    queue.addOperation(picky.accepted);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(picky.accepted->isFinished());
    queue.cancelAllOperations();
    EXPECT_EQ(picky.cancels, 1);
}

// Starts by handing its work to a thread of its own, as a request hands
// its run to a request thread; the work finishes the operation, and only
// skips itself when cancelled.
class HandingOver final : public Operation {
public:
    bool isConcurrent() const override { return true; }
    void start() override
    {
        if (!markExecuting())
            return;
        std::thread([self = std::static_pointer_cast<HandingOver>(shared_from_this())] {
            self->workRan = !self->isCancelled();
            self->sawExecuting = self->isExecuting();
            self->markFinished();
        }).detach();
    }
    bool startAgain()
    {
        start();
        return markExecuting();
    }
    std::atomic<bool> workRan{false};
    std::atomic<bool> sawExecuting{false};
};

TEST(OperationQueueTest, AnOwnStartHandsTheWorkOverEvenWhenCancelled)
{
    OperationQueue queue;
    queue.setSuspended(true);
    auto plain = std::make_shared<HandingOver>();
    auto cancelled = std::make_shared<HandingOver>();
    queue.addOperation(plain);
    queue.addOperation(cancelled);
    cancelled->cancel();
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(plain->workRan);
    EXPECT_TRUE(plain->sawExecuting);
    EXPECT_FALSE(cancelled->workRan) << "the work saw the cancel";
    EXPECT_TRUE(cancelled->sawExecuting) << "a cancelled operation with its own start still runs to finish itself";
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_FALSE(plain->startAgain()) << "a finished operation is not started again";
    EXPECT_FALSE(plain->isExecuting());
}

}  // namespace
