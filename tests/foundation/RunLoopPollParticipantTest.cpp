#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

using fnd::RunLoop;

namespace {

// A participant's own loop thread, so that nothing registered outlives the test.
template <class F>
void onParticipantThread(F body)
{
    auto thread = fnd::Thread::create([&] { body(RunLoop::current()); });
    thread->start();
    thread->join();
}

// An event counter that a participant watches, like a library's wake-up descriptor.
struct EventCounter {
    EventCounter() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~EventCounter() { close(fd); }
    void signal() const
    {
        uint64_t one = 1;
        EXPECT_EQ(write(fd, &one, sizeof one), ssize_t(sizeof one));
    }
    bool drain() const
    {
        uint64_t count;
        return read(fd, &count, sizeof count) == ssize_t(sizeof count);
    }
    int fd;
};

// Records what the loop asked of it; `wait` is the wait it allows.
struct RecordingParticipant {
    fnd::PollParticipant make(const EventCounter& counter)
    {
        return {[this, &counter](std::vector<pollfd>& fds) {
                    ++prepares;
                    fds.push_back(pollfd{counter.fd, POLLIN, 0});
                    return wait;
                },
                [this, &counter](std::span<pollfd> fds) {
                    ++dispatches;
                    EXPECT_EQ(fds.size(), 1u);
                    bool ready = fds.size() == 1 && fds[0].fd == counter.fd && (fds[0].revents & POLLIN);
                    if (ready)
                        readyDispatches += counter.drain();
                    if (auto call = onDispatch)  // a copy: the call may replace itself
                        call();
                    return ready;
                }};
    }
    double wait = -1;
    int prepares = 0, dispatches = 0, readyDispatches = 0;
    std::function<void()> onDispatch;
};

}  // namespace

TEST(RunLoopPollParticipant, SeesItsDescriptorsBoundsTheWaitAndKeepsToItsModes)
{
    onParticipantThread([](RunLoop& loop) {
        EventCounter counter;
        RecordingParticipant recorder;
        const auto id =
            loop.addPollParticipant(recorder.make(counter), {std::string(fnd::kCommonRunLoopModes), "ScriptMode"});
        ASSERT_NE(id, 0u);

        // Its descriptor wakes the loop, and its results reach it.
        auto writer = fnd::Thread::detach([&] { counter.signal(); });
        EXPECT_TRUE(loop.runUntil([&] { return recorder.readyDispatches == 1; }, 30));
        writer->join();
        EXPECT_EQ(recorder.prepares, recorder.dispatches);

        // The wait it allows ends a turn that has nothing else to do.
        recorder.wait = 0.01;
        const double start = fnd::Clock::monotonic()->now();
        EXPECT_EQ(loop.runOnce(30), 0u);
        EXPECT_LT(fnd::Clock::monotonic()->now() - start, 10.0);

        // Modes: the private one it named, but not another private one.
        const int before = recorder.prepares;
        loop.runOnce(0, "ScriptMode");
        EXPECT_EQ(recorder.prepares, before + 1);
        loop.runOnce(0, "SomeOtherMode");
        EXPECT_EQ(recorder.prepares, before + 1);

        EXPECT_TRUE(loop.removePollParticipant(id));
        counter.signal();
        loop.runOnce(0.01);
        EXPECT_EQ(recorder.prepares, before + 1);
        EXPECT_FALSE(loop.removePollParticipant(id));
    });
}

TEST(RunLoopPollParticipant, NestedTurnsNeitherReenterItNorHandItStaleResults)
{
    onParticipantThread([](RunLoop& loop) {
        EventCounter counter, other;
        RecordingParticipant recorder;
        loop.addPollParticipant(recorder.make(counter), {std::string(fnd::kCommonRunLoopModes)});

        // A nested turn made from inside its dispatch leaves it alone.
        int nestedPrepares = -1;
        recorder.onDispatch = [&] {
            const int before = recorder.prepares;
            loop.runOnce(0);
            nestedPrepares = recorder.prepares - before;
            recorder.onDispatch = nullptr;
        };
        counter.signal();
        EXPECT_TRUE(loop.runUntil([&] { return nestedPrepares >= 0; }, 30));
        EXPECT_EQ(nestedPrepares, 0);

        // A nested turn made by one participant's dispatch polls the next
        // one afresh; the outer turn, whose results for it are now stale,
        // does not dispatch it a second time.
        EventCounter secondCounter;
        RecordingParticipant second;
        loop.addPollParticipant(second.make(secondCounter), {std::string(fnd::kCommonRunLoopModes)});
        bool nested = false;
        recorder.onDispatch = [&] {
            recorder.onDispatch = nullptr;
            loop.runOnce(0);
            nested = true;
        };
        counter.signal();
        secondCounter.signal();
        EXPECT_TRUE(loop.runUntil([&] { return nested && second.readyDispatches == 1; }, 30));
        EXPECT_EQ(second.prepares - second.dispatches, 1);

        // Removed from inside its own dispatch: never called again.
        RunLoop::SourceId selfId = 0;
        EventCounter third;
        RecordingParticipant quitting;
        quitting.onDispatch = [&] { loop.removePollParticipant(selfId); };
        selfId = loop.addPollParticipant(quitting.make(third), {std::string(fnd::kCommonRunLoopModes)});
        third.signal();
        EXPECT_TRUE(loop.runUntil([&] { return quitting.dispatches == 1; }, 30));
        third.signal();
        loop.runOnce(0.01);
        EXPECT_EQ(quitting.prepares, 1);
        EXPECT_EQ(quitting.dispatches, 1);
    });
}
