#include "foundation/Thread.h"
#include "foundation/ConditionLock.h"
#include "foundation/Lock.h"
#include "foundation/RecursiveLock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using fnd::ConditionLock;
using fnd::Thread;

using testing_support::LogCapture;

TEST(Thread, BodySeesTheCancelledFlag)
{
    // The body works in "columns" and looks at the flag after each, the way
    // an effect run does; the hand-off through the condition lock makes sure
    // the cancel arrives while the body is running.
    ConditionLock started(0);
    std::atomic<int> columns{0};
    bool sawCancel = false;
    auto worker = Thread::create(
        [&] {
            started.lock();
            started.unlockWithCondition(1);
            while (!Thread::current()->isCancelled())
                ++columns;
            sawCancel = true;
        },
        "effect worker");
    EXPECT_FALSE(worker->isExecuting());
    EXPECT_TRUE(worker->start());
    EXPECT_FALSE(worker->start());  // a thread starts once
    started.lockWhenCondition(1);
    started.unlock();
    worker->cancel();
    EXPECT_TRUE(worker->isCancelled());
    EXPECT_TRUE(worker->join());
    EXPECT_TRUE(worker->isFinished());
    EXPECT_FALSE(worker->isExecuting());
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(worker->join());  // joining again is harmless
}

TEST(Thread, CurrentAndMainThread)
{
    EXPECT_TRUE(Thread::isMainThread());
    auto main = Thread::current();
    EXPECT_EQ(main, Thread::current());
    EXPECT_TRUE(main->isMain());
    EXPECT_EQ(main->name(), "main");

    std::shared_ptr<Thread> seenInside;
    bool insideIsMain = true;
    auto worker = Thread::create(
        [&] {
            seenInside = Thread::current();
            insideIsMain = Thread::isMainThread();
        },
        "a-very-long-thread-name-that-the-kernel-cuts");
    EXPECT_TRUE(worker->join());  // never started: returns at once
    worker->start();
    worker->join();
    EXPECT_EQ(seenInside, worker);
    EXPECT_FALSE(insideIsMain);
    EXPECT_FALSE(worker->isMain());
}

TEST(Thread, MisuseIsRefusedNotFatal)
{
    LogCapture logs;
    EXPECT_FALSE(Thread::current()->join());  // an adopted thread
    EXPECT_FALSE(Thread::current()->start());

    bool selfJoin = true;
    auto worker = Thread::detach([&] { selfJoin = Thread::current()->join(); });
    worker->join();
    EXPECT_FALSE(selfJoin);

    auto thrower = Thread::detach([] { throw std::runtime_error("corrupt input"); }, "thrower");
    EXPECT_TRUE(thrower->join());
    EXPECT_TRUE(thrower->isFinished());
    EXPECT_TRUE(logs.contains("cannot join itself"));
    EXPECT_TRUE(logs.contains("corrupt input"));
}

TEST(Thread, ReleasingTheLastReferenceWhileRunningIsSafe)
{
    ConditionLock done(0);
    {
        auto worker = Thread::detach([&] {
            done.lock();
            done.unlockWithCondition(1);
        });
    }  // the running thread keeps itself alive
    done.lockWhenCondition(1);
    done.unlock();
}

TEST(Lock, RecursiveLockReentersButExcludesOthers)
{
    fnd::RecursiveLock lock("effect lock");
    lock.lock();
    lock.lock();  // the run takes it again inside prepare()
    EXPECT_TRUE(lock.tryLock());
    auto otherTry = [&] {
        bool got = true;
        Thread::detach([&] {
            got = lock.tryLock();
            if (got)
                lock.unlock();
        })->join();
        return got;
    };
    lock.unlock();
    lock.unlock();
    EXPECT_FALSE(otherTry());  // still held once
    lock.unlock();
    EXPECT_TRUE(otherTry());
    EXPECT_EQ(lock.name(), "effect lock");
}

TEST(Lock, CancelThenWaitOnTheEffectLock)
{
    // The main screen's cancel: set the flag, then take and release the lock
    // the run holds; that returns only once the run has let go.
    fnd::RecursiveLock effectLock;
    ConditionLock started(0);
    std::atomic<bool> runLeft{false};
    auto worker = Thread::detach([&] {
        std::lock_guard hold(effectLock);
        started.lock();
        started.unlockWithCondition(1);
        while (!Thread::current()->isCancelled()) {}
        runLeft = true;
    });
    started.lockWhenCondition(1);
    started.unlock();
    worker->cancel();
    effectLock.lock();
    EXPECT_TRUE(runLeft.load());
    effectLock.unlock();
    worker->join();
}

TEST(Lock, PlainLockExcludesOtherThreads)
{
    fnd::Lock lock("cache");
    int counter = 0;
    std::vector<std::shared_ptr<Thread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(Thread::detach([&] {
            for (int i = 0; i < 1000; ++i) {
                std::lock_guard guard(lock);
                ++counter;
            }
        }));
    }
    for (auto& t : threads)
        t->join();
    EXPECT_EQ(counter, 4000);
    ASSERT_TRUE(lock.tryLock());
    bool other = true;
    Thread::detach([&] { other = lock.tryLock(); })->join();
    EXPECT_FALSE(other);
    lock.unlock();
}

TEST(ConditionLock, HandsOffBetweenThreadsInTurn)
{
    // Two threads alternate strictly: the producer waits for condition 0 and
    // hands over with 1, the consumer waits for 1 and hands back with 0.
    ConditionLock turn(0, "turn");
    std::vector<int> sequence;
    auto consumer = Thread::detach([&] {
        for (int i = 0; i < 50; ++i) {
            turn.lockWhenCondition(1);
            sequence.push_back(-sequence.back());
            turn.unlockWithCondition(0);
        }
    });
    for (int i = 1; i <= 50; ++i) {
        turn.lockWhenCondition(0);
        sequence.push_back(i);
        turn.unlockWithCondition(1);
    }
    consumer->join();
    ASSERT_EQ(sequence.size(), 100u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(sequence[2 * i], i + 1);
        EXPECT_EQ(sequence[2 * i + 1], -(i + 1));
    }
    EXPECT_EQ(turn.condition(), 0);
}

TEST(ConditionLock, TryAndTimedForms)
{
    LogCapture logs;
    ConditionLock answered(0);
    EXPECT_FALSE(answered.tryLockWhenCondition(1));
    EXPECT_FALSE(answered.lockWhenCondition(1, 0.01));
    EXPECT_TRUE(answered.tryLockWhenCondition(0));
    EXPECT_FALSE(answered.tryLock());  // held
    answered.unlockWithCondition(1);
    EXPECT_EQ(answered.condition(), 1);

    // An answer from another thread, released without waiting for anyone.
    Thread::detach([&] {
        answered.lock();
        answered.unlockWithCondition(2);
    })->join();
    EXPECT_TRUE(answered.lockWhenCondition(2, 30));
    answered.unlock();

    answered.unlock();  // not held: logged, state unchanged
    answered.unlockWithCondition(7);
    EXPECT_EQ(answered.condition(), 2);
    EXPECT_TRUE(logs.contains("not held"));
    EXPECT_TRUE(answered.tryLock());
    answered.unlock();
}

TEST(Thread, PriorityBelowNormalBecomesTheThreadsOwnNiceValue)
{
    // Each case on a fresh thread: the nice value is per thread and a
    // lowered one cannot always be raised again.
    // Above the process's own nice value, so that the suite also passes
    // when it is run under `nice`.
    const int base = Thread::niceValue();
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.0, 0}, {0.1, 15}, {0.0, 19}, {-3, 19}};
    for (auto [priority, below] : cases) {
        const int nice = std::min(19, base + below);
        int seen = -100;
        bool set = false;
        Thread::detach([&, priority = priority] {
            set = Thread::setThreadPriority(priority);
            seen = Thread::niceValue();
        })->join();
        EXPECT_TRUE(set) << priority;
        EXPECT_EQ(seen, nice) << priority;
    }
    EXPECT_EQ(Thread::niceValue(), base) << "other threads keep theirs";
}
