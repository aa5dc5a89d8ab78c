#include "foundation/RunLoop.h"
#include "foundation/ManualClock.h"
#include "foundation/Thread.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using fnd::RunLoop;

using testing_support::LogCapture;

namespace {

// Runs `body` on a new thread with a loop of its own, so that nothing one
// test schedules can outlive it (the thread's loop goes with the thread).
template <class F>
void onFreshLoop(F body)
{
    auto thread = fnd::Thread::create([&] { body(RunLoop::current()); });
    thread->start();
    thread->join();
}

struct Pipe {
    Pipe()
    {
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
    }
    ~Pipe()
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    int fds[2] = {-1, -1};
};

}  // namespace

TEST(RunLoop, PostedTasksRunInOrderAndWorkAddedDuringATurnWaitsForTheNext)
{
    onFreshLoop([](RunLoop& loop) {
        std::vector<std::string> order;
        loop.post([&] {
            order.push_back("a");
            loop.post([&] { order.push_back("c"); });
            loop.performAfterDelay(0, [&] { order.push_back("d"); });
        });
        loop.post([&] { order.push_back("b"); });
        EXPECT_EQ(loop.runOnce(), 2u);
        EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(loop.runOnce(), 2u);
        EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
    });
}

TEST(RunLoop, SelfRepostingZeroDelayCallRunsOncePerTurn)
{
    onFreshLoop([](RunLoop& loop) {
        loop.setClock(std::make_shared<fnd::ManualClock>());
        int runs = 0;
        std::function<void()> again = [&] {
            ++runs;
            loop.performAfterDelay(0, again);
        };
        loop.performAfterDelay(0, again);
        for (int i = 1; i <= 3; ++i) {
            loop.runOnce();
            EXPECT_EQ(runs, i);
        }
    });
}

TEST(RunLoop, DelayedCallsRunByDueTimeThenInPostingOrder)
{
    onFreshLoop([](RunLoop& loop) {
        auto clock = std::make_shared<fnd::ManualClock>();
        loop.setClock(clock);
        std::vector<int> order;
        const double delays[] = {1.0, 0.5, 1.0, 0.5, 1.0, 2.0, 1.0};
        for (int i = 0; i < 7; ++i)
            loop.performAfterDelay(delays[i], [&order, i] { order.push_back(i); });

        EXPECT_EQ(loop.runOnce(), 0u);  // nothing is due before the clock moves
        clock->advance(0.99);
        loop.runOnce();
        EXPECT_EQ(order, (std::vector<int>{1, 3}));
        clock->advance(0.01);
        loop.runOnce();
        EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2, 4, 6}));
        clock->advance(5);
        loop.runOnce();
        EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2, 4, 6, 5}));
    });
}

TEST(RunLoop, CancelledDelayedCallNeverRuns)
{
    onFreshLoop([](RunLoop& loop) {
        auto clock = std::make_shared<fnd::ManualClock>();
        loop.setClock(clock);
        std::vector<std::string> ran;
        auto early = loop.performAfterDelay(1, [&] { ran.push_back("early"); });
        RunLoop::CallId victim = 0;
        // Due together with the victim and ahead of it: cancels it within the
        // very turn in which both are due.
        loop.performAfterDelay(2, [&] {
            ran.push_back("canceller");
            EXPECT_TRUE(loop.cancelPerform(victim));
        });
        victim = loop.performAfterDelay(2, [&] { ran.push_back("victim"); });
        auto late = loop.performAfterDelay(3, [&] { ran.push_back("late"); });

        EXPECT_TRUE(loop.cancelPerform(early));
        EXPECT_FALSE(loop.cancelPerform(early));  // already gone
        clock->advance(10);
        loop.runOnce();
        EXPECT_EQ(ran, (std::vector<std::string>{"canceller", "late"}));
        EXPECT_FALSE(loop.cancelPerform(late));  // already ran
    });
}

TEST(RunLoop, CancelPreviousPerformRequestsByTargetAndSelector)
{
    onFreshLoop([](RunLoop& loop) {
        auto clock = std::make_shared<fnd::ManualClock>();
        loop.setClock(clock);
        int a = 0, b = 0;  // two target identities
        std::vector<std::string> ran;
        auto schedule = [&](const void* target, std::string selector, double delay) {
            loop.performAfterDelay(
                delay, [&ran, selector, target, &a] { ran.push_back((target == &a ? "a." : "b.") + selector); }, target,
                selector);
        };
        schedule(&a, "show", 1);
        schedule(&a, "hide", 2);
        schedule(&a, "show", 3);
        schedule(&b, "show", 1);
        schedule(&b, "hide", 2);

        EXPECT_EQ(loop.cancelPreviousPerformRequests(&b, "show"), 1u);
        EXPECT_EQ(loop.cancelPreviousPerformRequests(&a), 3u);
        EXPECT_EQ(loop.cancelPreviousPerformRequests(&a), 0u);
        clock->advance(5);
        loop.runOnce();
        EXPECT_EQ(ran, (std::vector<std::string>{"b.hide"}));
    });
}

TEST(RunLoop, DelayedCallOnAWeakTargetRunsOnlyWhileItLives)
{
    onFreshLoop([](RunLoop& loop) {
        auto clock = std::make_shared<fnd::ManualClock>();
        loop.setClock(clock);
        struct Controller {
            std::vector<std::string> shown;
        };
        auto living = std::make_shared<Controller>();
        auto dying = std::make_shared<Controller>();
        auto dyingWatch = std::weak_ptr<Controller>(dying);
        int calls = 0;
        loop.performAfterDelay(1, std::weak_ptr<Controller>(living), [&](Controller& c) {
            ++calls;
            c.shown.push_back("living");
        });
        loop.performAfterDelay(1, std::weak_ptr<Controller>(dying), [&](Controller& c) {
            ++calls;
            c.shown.push_back("dying");
        });
        // The pending call holds its target weakly: dropping the owner ends it.
        dying.reset();
        EXPECT_TRUE(dyingWatch.expired());
        clock->advance(1);
        loop.runOnce();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(living->shown, (std::vector<std::string>{"living"}));

        // The target's address is its identity for cancelling.
        loop.performAfterDelay(
            1, std::weak_ptr<Controller>(living), [&](Controller&) { ++calls; }, "show");
        EXPECT_EQ(loop.cancelPreviousPerformRequests(living.get(), "show"), 1u);
        // A target already gone schedules nothing.
        EXPECT_EQ(loop.performAfterDelay(1, std::weak_ptr<Controller>(), [&](Controller&) { ++calls; }), 0u);
        clock->advance(2);
        loop.runOnce();
        EXPECT_EQ(calls, 1);
    });
}

TEST(RunLoop, WorkerWaitingOnTheMainThreadDoesNotDeadlock)
{
    RunLoop& main = RunLoop::main();
    ASSERT_TRUE(main.isCurrent());
    int counter = 0;  // touched only on the main thread
    std::atomic<bool> workerDone{false};
    std::vector<bool> ranOnMain;
    auto worker = fnd::Thread::detach([&] {
        for (int i = 0; i < 20; ++i) {
            RunLoop::performOnMainThread(
                [&] {
                    ++counter;
                    ranOnMain.push_back(fnd::Thread::isMainThread());
                },
                true);
        }
        // A value computed on the main thread is visible right after the wait.
        int seen = 0;
        main.performAndWait([&] { seen = counter; });
        EXPECT_EQ(seen, 20);
        workerDone = true;
    });
    EXPECT_TRUE(main.runUntil([&] { return workerDone.load(); }, 30));
    worker->join();
    EXPECT_EQ(counter, 20);
    EXPECT_EQ(ranOnMain, std::vector<bool>(20, true));
}

TEST(RunLoop, PerformAndWaitRunsInlineOnTheLoopsThreadAndRethrows)
{
    RunLoop& main = RunLoop::main();
    bool ran = false;
    main.performAndWait([&] { ran = true; });  // no one turns the loop: must run inline
    EXPECT_TRUE(ran);

    std::atomic<bool> done{false};
    std::string caught;
    auto worker = fnd::Thread::detach([&] {
        try {
            main.performAndWait([] { throw std::runtime_error("bad input"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    EXPECT_TRUE(main.runUntil([&] { return done.load(); }, 30));
    worker->join();
    EXPECT_EQ(caught, "bad input");
}

TEST(RunLoop, PerformAndWaitReturnsWhenTheLoopGoesAwayWithTheWorkQueued)
{
    LogCapture logs;
    std::atomic<RunLoop*> loop{nullptr};
    auto owner = fnd::Thread::detach([&] {
        RunLoop& own = RunLoop::current();
        loop = &own;
        // Wakes when the waiter's task arrives but, turning only a mode the
        // task is not in, ends the thread (and its loop) without running it.
        own.runOnce(30, "unused mode");
    });
    while (!loop.load())
        std::this_thread::yield();
    std::atomic<bool> ran{false};
    loop.load()->performAndWait([&] { ran = true; });
    owner->join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(logs.contains("discarded"));
}

TEST(RunLoop, StopEndsRunFromAnyThread)
{
    RunLoop& main = RunLoop::main();
    main.post([&] { main.stop(); });
    main.run();  // returns because of the posted stop

    std::atomic<int> turnsSeen{0};
    main.post([&] { ++turnsSeen; });
    auto stopper = fnd::Thread::detach([&] {
        while (turnsSeen.load() == 0)
            std::this_thread::yield();
        main.stop();
    });
    main.run();
    stopper->join();
    EXPECT_EQ(turnsSeen.load(), 1);
}

TEST(RunLoop, RunMethodsRefuseForeignThreads)
{
    LogCapture logs;
    size_t handled = 99;
    auto other = fnd::Thread::detach([&] { handled = RunLoop::main().runOnce(); });
    other->join();
    EXPECT_EQ(handled, 0u);
    EXPECT_TRUE(logs.contains("only on its own thread"));
}

TEST(RunLoop, RunUntilGivesUpAfterItsTimeout)
{
    onFreshLoop([](RunLoop& loop) {
        // Under a manual clock a pending timer cannot end the wait; only the
        // real-time timeout does.
        loop.setClock(std::make_shared<fnd::ManualClock>());
        bool fired = false;
        loop.performAfterDelay(1, [&] { fired = true; });
        EXPECT_FALSE(loop.runUntil([&] { return fired; }, 0.05));
        EXPECT_FALSE(fired);
    });
}

TEST(RunLoop, RealClockDelayedCallWakesTheLoop)
{
    onFreshLoop([](RunLoop& loop) {
        double start = loop.now();
        double firedAt = 0;
        loop.performAfterDelay(0.02, [&] { firedAt = loop.now(); });
        EXPECT_TRUE(loop.runUntil([&] { return firedAt > 0; }, 30));
        EXPECT_GE(firedAt - start, 0.02);
    });
}

TEST(RunLoop, DescriptorSourcesReportReadinessUntilRemoved)
{
    onFreshLoop([](RunLoop& loop) {
        Pipe p;
        std::string received;
        int calls = 0;
        RunLoop::SourceId id = 0;
        id = loop.addSource(p.fds[0], fnd::kFdRead, [&](int fd, unsigned events) {
            ++calls;
            EXPECT_TRUE(events & fnd::kFdRead);
            char buffer[16];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, static_cast<size_t>(n));
            if (received.size() >= 5)
                loop.removeSource(id);
        });
        ASSERT_NE(id, 0u);
        auto writer = fnd::Thread::detach([&] { ASSERT_EQ(write(p.fds[1], "hel", 3), 3); });
        EXPECT_TRUE(loop.runUntil([&] { return received == "hel"; }, 30));
        writer->join();
        ASSERT_EQ(write(p.fds[1], "lo!", 3), 3);
        EXPECT_TRUE(loop.runUntil([&] { return received.size() >= 5; }, 30));
        int callsAtRemoval = calls;
        // Data is still waiting, but a removed source is never called again.
        ASSERT_EQ(write(p.fds[1], "x", 1), 1);
        loop.runOnce();
        EXPECT_EQ(calls, callsAtRemoval);
        EXPECT_FALSE(loop.removeSource(id));
    });
}

TEST(RunLoop, WriteInterestAndClosedDescriptors)
{
    onFreshLoop([](RunLoop& loop) {
        Pipe p;
        unsigned seen = 0;
        auto id = loop.addSource(p.fds[1], 0, [&](int, unsigned events) { seen |= events; });
        EXPECT_EQ(loop.runOnce(), 0u);  // no interest, no callback
        ASSERT_TRUE(loop.setSourceEvents(id, fnd::kFdWrite));
        EXPECT_TRUE(loop.runUntil([&] { return (seen & fnd::kFdWrite) != 0; }, 30));

        // A descriptor closed behind the loop's back is reported once as an
        // error and then dropped instead of waking the loop forever.
        int fd = p.fds[0];
        int errors = 0;
        loop.addSource(fd, fnd::kFdRead, [&](int, unsigned events) {
            if (events & fnd::kFdError)
                ++errors;
        });
        loop.removeSource(id);
        close(fd);
        p.fds[0] = -1;
        EXPECT_TRUE(loop.runUntil([&] { return errors > 0; }, 30));
        loop.runOnce();
        loop.runOnce();
        EXPECT_EQ(errors, 1);
    });
}

TEST(RunLoop, ModesKeepPrivateWorkApart)
{
    onFreshLoop([](RunLoop& loop) {
        const std::string privateMode = "WCHTTPRequestRunLoopMode";
        std::vector<std::string> ran;
        loop.performAfterDelay(0, [&] { ran.push_back("default"); });
        loop.post([&] { ran.push_back("common"); });
        loop.performAfterDelay(
            0, [&] { ran.push_back("private"); }, nullptr, {}, privateMode);
        loop.post([&] { ran.push_back("mode seen: " + loop.currentMode()); }, privateMode);

        EXPECT_TRUE(loop.runMode(privateMode, 30));
        EXPECT_EQ(ran, (std::vector<std::string>{"mode seen: WCHTTPRequestRunLoopMode", "private"}));
        ran.clear();
        loop.runOnce();
        EXPECT_EQ(ran, (std::vector<std::string>{"common", "default"}));

        ran.clear();
        loop.post([&] { ran.push_back("common again"); });
        EXPECT_FALSE(loop.runMode(privateMode, 0));
        loop.addCommonMode(privateMode);
        EXPECT_TRUE(loop.runMode(privateMode, 30));
        EXPECT_EQ(ran, (std::vector<std::string>{"common again"}));
        EXPECT_EQ(loop.currentMode(), "");
    });
}

TEST(RunLoop, NestedTurnsAndThrowingCallbacksLeaveTheLoopWorking)
{
    onFreshLoop([](RunLoop& loop) {
        LogCapture logs;
        std::vector<std::string> ran;
        loop.post([&] {
            ran.push_back("outer");
            loop.post([&] { ran.push_back("inner"); });
            // A callback that waits by turning the loop itself, as a blocking
            // fetch on the main thread does.
            EXPECT_TRUE(loop.runUntil([&] { return ran.size() == 3; }, 30));
        });
        loop.post([] { throw std::runtime_error("boom"); });
        loop.post([&] { ran.push_back("after"); });
        EXPECT_TRUE(loop.runUntil([&] { return ran.size() == 3; }, 30));
        EXPECT_EQ(ran, (std::vector<std::string>{"outer", "after", "inner"}));
        EXPECT_TRUE(logs.contains("boom"));
    });
}

TEST(RunLoop, ChangingTheClockKeepsRemainingDelays)
{
    onFreshLoop([](RunLoop& loop) {
        loop.setClock(std::make_shared<fnd::ManualClock>(100));
        bool fired = false;
        loop.performAfterDelay(2, [&] { fired = true; });
        auto second = std::make_shared<fnd::ManualClock>(7);
        loop.setClock(second);
        second->advance(1.5);
        loop.runOnce();
        EXPECT_FALSE(fired);
        second->advance(0.5);
        loop.runOnce();
        EXPECT_TRUE(fired);
    });
}

TEST(RunLoop, MainAndCurrentLoops)
{
    EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
    EXPECT_TRUE(RunLoop::setMainThread());  // the main thread may name itself again
    RunLoop* mainSeen = nullptr;
    RunLoop* ownSeen = nullptr;
    bool ownIsCurrent = false;
    auto worker = fnd::Thread::detach([&] {
        mainSeen = &RunLoop::main();
        ownSeen = &RunLoop::current();
        ownIsCurrent = ownSeen->isCurrent() && !mainSeen->isCurrent();
        EXPECT_FALSE(RunLoop::setMainThread());  // the main thread is already named
    });
    worker->join();
    EXPECT_EQ(mainSeen, &RunLoop::main());
    EXPECT_NE(ownSeen, &RunLoop::main());
    EXPECT_TRUE(ownIsCurrent);
}
