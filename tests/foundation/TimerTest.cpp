#include "foundation/Timer.h"
#include "foundation/ManualClock.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using fnd::RunLoop;
using fnd::Timer;

using testing_support::LogCapture;

namespace {

template <class F>
void onFreshLoopWithManualClock(F body)
{
    auto thread = fnd::Thread::create([&] {
        RunLoop& loop = RunLoop::current();
        auto clock = std::make_shared<fnd::ManualClock>();
        loop.setClock(clock);
        body(loop, *clock);
    });
    thread->start();
    thread->join();
}

// Advances the clock in small steps, turning the loop after each.
void advanceBy(RunLoop& loop, fnd::ManualClock& clock, double seconds, double step = 0.25)
{
    for (double moved = 0; moved + 1e-9 < seconds; moved += step) {
        clock.advance(step);
        loop.runOnce();
    }
}

}  // namespace

TEST(Timer, RepeatingTimerFiresAtItsVirtualTimes)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        std::vector<double> firedAt;
        auto timer = Timer::scheduled(1.0, true, [&](Timer&) { firedAt.push_back(loop.now()); });
        EXPECT_DOUBLE_EQ(timer->fireDate(), 1.0);
        advanceBy(loop, clock, 3.5);
        EXPECT_EQ(firedAt, (std::vector<double>{1.0, 2.0, 3.0}));
        EXPECT_DOUBLE_EQ(timer->fireDate(), 4.0);

        // The loop was away past three firings (4, 5, 6): it fires once and
        // keeps to the original grid instead of catching up in a burst.
        clock.advance(2.75);  // now 6.25
        loop.runOnce();
        loop.runOnce();
        EXPECT_EQ(firedAt.size(), 4u);
        EXPECT_DOUBLE_EQ(timer->fireDate(), 7.0);
        advanceBy(loop, clock, 0.75);
        EXPECT_EQ(firedAt.size(), 5u);
        timer->invalidate();
    });
}

TEST(Timer, OneShotTimerFiresOnceAndIsThenInvalid)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        int fired = 0;
        auto timer = Timer::scheduled(
            0.5, false,
            [&](Timer& t) {
                ++fired;
                EXPECT_EQ(t.userInfo()["step"].intValue(), 3);
            },
            fnd::Value::dictionary({{"step", 3}}));
        advanceBy(loop, clock, 2);
        EXPECT_EQ(fired, 1);
        EXPECT_FALSE(timer->isValid());
        EXPECT_DOUBLE_EQ(timer->fireDate(), 0);
    });
}

TEST(Timer, InvalidatedTimersNeverFireAgain)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        std::vector<std::string> fired;
        // Invalidating itself from its own callback.
        auto selfStopping = Timer::scheduled(1, true, [&](Timer& t) {
            fired.push_back("self");
            t.invalidate();
        });
        // Invalidated by an earlier timer due in the same turn.
        std::shared_ptr<Timer> victim;
        auto killer = Timer::scheduled(2, false, [&](Timer&) {
            fired.push_back("killer");
            victim->invalidate();
        });
        victim = Timer::scheduled(2, true, [&](Timer&) { fired.push_back("victim"); });
        // Invalidated from another thread before its time.
        auto remote = Timer::scheduled(1, true, [&](Timer&) { fired.push_back("remote"); });
        fnd::Thread::detach([&] { remote->invalidate(); })->join();

        advanceBy(loop, clock, 5);
        EXPECT_EQ(fired, (std::vector<std::string>{"self", "killer"}));
        EXPECT_FALSE(victim->isValid());
        EXPECT_FALSE(remote->isValid());
        // An invalid timer cannot be scheduled again.
        loop.addTimer(remote);
        advanceBy(loop, clock, 2);
        EXPECT_EQ(fired.size(), 2u);
    });
}

TEST(Timer, FireByHandKeepsARepeatingSchedule)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        int repeating = 0, once = 0;
        auto r = Timer::scheduled(1, true, [&](Timer&) { ++repeating; });
        auto o = Timer::scheduled(1, false, [&](Timer&) { ++once; });
        r->fire();
        o->fire();
        EXPECT_TRUE(r->isValid());
        EXPECT_FALSE(o->isValid());
        EXPECT_DOUBLE_EQ(r->fireDate(), 1.0);
        advanceBy(loop, clock, 1);
        EXPECT_EQ(repeating, 2);
        EXPECT_EQ(once, 1);
        r->invalidate();
        r->fire();
        EXPECT_EQ(repeating, 2);
    });
}

TEST(Timer, AWeakTargetTimerStopsWhenItsTargetDies)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        struct Slider {
            int ticks = 0;
        };
        auto slider = std::make_shared<Slider>();
        auto timer = Timer::scheduled(1, true, std::weak_ptr<Slider>(slider), [](Slider& s) { ++s.ticks; });
        advanceBy(loop, clock, 2);
        EXPECT_EQ(slider->ticks, 2);
        EXPECT_EQ(slider.use_count(), 1) << "the timer must not own its target";
        slider.reset();
        advanceBy(loop, clock, 1);
        EXPECT_FALSE(timer->isValid()) << "the first firing without a target ends the timer";
    });
}

TEST(Timer, RestartDebouncesAndRevivesAFiredOneShot)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        std::vector<double> firedAt;
        auto timer = Timer::scheduled(1, false, [&](Timer&) { firedAt.push_back(loop.now()); });
        // Events every half interval keep pushing the firing back.
        for (int i = 0; i < 4; ++i) {
            advanceBy(loop, clock, 0.5);
            EXPECT_TRUE(timer->restart());
        }
        EXPECT_TRUE(firedAt.empty());
        EXPECT_DOUBLE_EQ(timer->fireDate(), 3.0);
        advanceBy(loop, clock, 1);
        EXPECT_EQ(firedAt, (std::vector<double>{3.0}));
        EXPECT_FALSE(timer->isValid());

        // The next burst of events uses the same timer again.
        advanceBy(loop, clock, 2);
        EXPECT_TRUE(timer->restart());
        EXPECT_TRUE(timer->isValid());
        advanceBy(loop, clock, 1);
        EXPECT_EQ(firedAt, (std::vector<double>{3.0, 6.0}));

        // A one-shot restarted by its own callback fires again.
        int again = 0;
        auto chained = Timer::scheduled(1, false, [&](Timer& t) {
            if (++again < 3)
                t.restart();
        });
        advanceBy(loop, clock, 5);
        EXPECT_EQ(again, 3);

        // An invalidated timer stays invalid, even after having fired.
        timer->invalidate();
        EXPECT_FALSE(timer->restart());
        auto never = Timer::create(1, false, [&](Timer&) { firedAt.push_back(-1); });
        EXPECT_FALSE(never->restart()) << "not on a loop";
        advanceBy(loop, clock, 2);
        EXPECT_EQ(firedAt.size(), 2u);
    });
}

TEST(Timer, RestartKeepsARepeatingTimersModes)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        const std::string privateMode = "WCHTTPRequestRunLoopMode";
        int fired = 0;
        auto timer = Timer::create(1, true, [&](Timer&) { ++fired; });
        loop.addTimer(timer, privateMode);
        clock.advance(0.75);
        EXPECT_TRUE(timer->restart());
        EXPECT_DOUBLE_EQ(timer->fireDate(), 1.75);
        clock.advance(1);
        loop.runOnce();  // the default mode: not scheduled there
        EXPECT_EQ(fired, 0);
        loop.runOnce(0, privateMode);
        EXPECT_EQ(fired, 1);
        EXPECT_DOUBLE_EQ(timer->fireDate(), 2.75);
        timer->invalidate();
    });
}

TEST(Timer, RunsInEveryModeItWasAddedTo)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        const std::string tracking(fnd::kTrackingRunLoopMode);
        const std::string privateMode = "WCHTTPRequestRunLoopMode";
        int fired = 0;
        auto timer = Timer::create(1, true, [&](Timer&) { ++fired; });
        loop.addTimer(timer);
        loop.addTimer(timer, privateMode);
        clock.advance(1);
        loop.runOnce(0, privateMode);
        EXPECT_EQ(fired, 1);
        clock.advance(1);
        loop.runOnce(0, tracking);  // not added there
        EXPECT_EQ(fired, 1);
        loop.runOnce();
        EXPECT_EQ(fired, 2);
        timer->invalidate();
    });
}

TEST(Timer, ATimerBelongsToOneLoop)
{
    onFreshLoopWithManualClock([](RunLoop& loop, fnd::ManualClock& clock) {
        LogCapture log;
        int fired = 0;
        auto timer = Timer::scheduled(1, false, [&](Timer&) { ++fired; });
        // Another loop may not take it over.
        fnd::Thread::detach([&] { RunLoop::current().addTimer(timer); })->join();
        const std::vector<std::string> logged = log.stop();
        advanceBy(loop, clock, 1);
        EXPECT_EQ(fired, 1);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("another loop"), std::string::npos);
    });
}

TEST(Timer, RealClockTimerDrivesTheLoop)
{
    auto thread = fnd::Thread::create([] {
        RunLoop& loop = RunLoop::current();
        int fired = 0;
        auto timer = Timer::scheduled(0.01, true, [&](Timer& t) {
            if (++fired == 3)
                t.invalidate();
        });
        EXPECT_TRUE(loop.runUntil([&] { return !timer->isValid(); }, 30));
        EXPECT_EQ(fired, 3);
    });
    thread->start();
    thread->join();
}
