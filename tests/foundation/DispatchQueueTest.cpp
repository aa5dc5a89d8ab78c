#include "foundation/DispatchQueue.h"
#include "foundation/ConditionLock.h"
#include "foundation/ManualClock.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

using fnd::DispatchQueue;
using fnd::RunLoop;

namespace {

// A count that background work raises and a test waits on, with a timeout so
// that a fault shows as a failure instead of a hang.
class Countdown {
public:
    explicit Countdown(int count) : count_(count) {}
    void arrive()
    {
        std::lock_guard lock(mutex_);
        if (--count_ <= 0)
            condition_.notify_all();
    }
    bool wait(double seconds = 30)
    {
        std::unique_lock lock(mutex_);
        return condition_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return count_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    int count_;
};

}  // namespace

TEST(DispatchQueue, SerialQueueRunsBlocksOneAtATimeInOrder)
{
    auto queue = DispatchQueue::createSerial("export");
    EXPECT_EQ(queue->label(), "export");
    EXPECT_EQ(queue->kind(), DispatchQueue::Kind::Serial);
    std::vector<int> order;  // no lock: the queue's own ordering must protect it
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    for (int i = 0; i < 500; ++i) {
        queue->async([&, i] {
            if (running.fetch_add(1) != 0)
                ++overlap;
            order.push_back(i);
            running.fetch_sub(1);
        });
        if (i % 100 == 50) {
            // A sync block waits its turn behind the blocks queued before it.
            size_t seen = 0;
            queue->sync([&] { seen = order.size(); });
            EXPECT_EQ(seen, static_cast<size_t>(i + 1));
        }
    }
    queue->sync([] {});
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(overlap.load(), 0);
}

TEST(DispatchQueue, SyncRethrowsAndNestedSyncOnTheSameQueueRunsInline)
{
    auto queue = DispatchQueue::createSerial("nested");
    EXPECT_THROW(queue->sync([] { throw std::runtime_error("write failed"); }), std::runtime_error);
    bool inner = false;
    queue->sync([&] { queue->sync([&] { inner = true; }); });
    EXPECT_TRUE(inner);

    // The queue is still usable after the failure and the nesting.
    Countdown done(1);
    queue->async([&] { done.arrive(); });
    EXPECT_TRUE(done.wait());
}

TEST(DispatchQueue, GlobalQueueRunsBlocksConcurrently)
{
    // Each block waits for the other: only a concurrent queue finishes both.
    fnd::ConditionLock meeting(0);
    Countdown done(2);
    auto global = DispatchQueue::global();
    EXPECT_EQ(global, DispatchQueue::global());
    global->async([&] {
        meeting.lockWhenCondition(0);
        meeting.unlockWithCondition(1);
        meeting.lockWhenCondition(2);
        meeting.unlock();
        done.arrive();
    });
    global->async([&] {
        meeting.lockWhenCondition(1);
        meeting.unlockWithCondition(2);
        done.arrive();
    });
    EXPECT_TRUE(done.wait());
}

TEST(DispatchQueue, BlocksWaitingOnOtherQueuesDoNotStarveThePool)
{
    // Many pool blocks each wait for a serial queue whose own work also needs
    // a pool thread: a fixed small pool would deadlock here.
    auto serial = DispatchQueue::createSerial("clipboard");
    constexpr int kBlocks = 24;
    std::atomic<int> total{0};
    Countdown done(kBlocks);
    fnd::ConditionLock gate(0);
    serial->async([&] {
        // Holds the serial queue until every global block is waiting on it.
        gate.lockWhenCondition(1);
        gate.unlock();
    });
    std::atomic<int> waiting{0};
    for (int i = 0; i < kBlocks; ++i) {
        DispatchQueue::global()->async([&] {
            if (++waiting == kBlocks) {
                gate.lock();
                gate.unlockWithCondition(1);
            }
            serial->sync([&] { ++total; });
            done.arrive();
        });
    }
    EXPECT_TRUE(done.wait());
    EXPECT_EQ(total.load(), kBlocks);
}

TEST(DispatchQueue, QueueStaysAliveWhileWorkIsPending)
{
    Countdown done(3);
    std::vector<int> order;
    {
        auto queue = DispatchQueue::createSerial("short-lived");
        for (int i = 0; i < 3; ++i)
            queue->async([&, i] {
                order.push_back(i);
                done.arrive();
            });
    }
    EXPECT_TRUE(done.wait());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(DispatchQueue, MainQueueRunsOnTheMainThread)
{
    auto main = DispatchQueue::main();
    std::vector<bool> onMain;
    bool inlineRan = false;
    main->sync([&] { inlineRan = true; });  // on the main thread: at once
    EXPECT_TRUE(inlineRan);

    std::atomic<bool> workerDone{false};
    auto worker = fnd::Thread::detach([&] {
        main->async([&] { onMain.push_back(fnd::Thread::isMainThread()); });
        main->sync([&] { onMain.push_back(fnd::Thread::isMainThread()); });
        workerDone = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return workerDone.load(); }, 30));
    worker->join();
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
}

TEST(DispatchQueue, AfterOnTheMainQueueFollowsTheMainLoopsClock)
{
    RunLoop& loop = RunLoop::main();
    auto clock = std::make_shared<fnd::ManualClock>();
    loop.setClock(clock);
    std::vector<int> fired;
    DispatchQueue::main()->after(2, [&] { fired.push_back(2); });
    DispatchQueue::main()->after(1, [&] { fired.push_back(1); });
    clock->advance(1.5);
    loop.runOnce();
    EXPECT_EQ(fired, (std::vector<int>{1}));
    clock->advance(0.5);
    loop.runOnce();
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    loop.setClock(nullptr);  // back to real time for the other tests
}

TEST(DispatchQueue, AfterOnABackgroundQueue)
{
    auto queue = DispatchQueue::createSerial("delayed");
    Countdown done(2);
    std::vector<int> order;
    queue->after(0.03, [&] {
        order.push_back(2);
        done.arrive();
    });
    queue->after(0, [&] {
        order.push_back(1);
        done.arrive();
    });
    EXPECT_TRUE(done.wait());
    queue->sync([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
