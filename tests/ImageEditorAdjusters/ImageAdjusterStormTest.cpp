#include "AdjusterTestSupport.h"

#include <atomic>
#include <random>

namespace {

using namespace adjuster_test;

// Runs stopped at random moments, from before the first tile to after the
// last one (the result already on its way to the main thread): every stop
// must return, and nothing of a stopped run may reach the delegate. Run under
// ThreadSanitizer in CI.
class ImageAdjusterStormTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<RecordingAdjuster> adjuster = std::make_shared<RecordingAdjuster>();
};

TEST_F(ImageAdjusterStormTest, AThousandRunsStoppedAtRandomMomentsDeliverNothingStale)
{
    constexpr int kRuns = 1000;
    // Three tiles of 16 x 256, 16 x 256 and 16 x 88.
    constexpr int kTiles = 3;
    enum Moment { AtOnce, AfterSomeTiles, AfterTheLastTile, NotStopped };

    std::atomic<int> tiles_done{0};
    adjuster->onTile = [self = adjuster.get(), &tiles_done](size_t, uint8_t* data) {
        self->countAndReport(16);
        data[1] = 1;  // marks the result as this adjuster's work
        ++tiles_done;
    };
    adjuster->setDelegate(delegate);
    adjuster->setImage(noiseImage(16, 600, 9));
    std::mt19937 random(2026);
    int stopped = 0, finished = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto moment = Moment(random() % 4);
        adjuster->tiles.clear();  // the last worker has been joined
        tiles_done = 0;
        adjuster->adjust_image_begin(false);
        switch (moment) {
        case AtOnce: break;
        case AfterSomeTiles: {
            const int tiles = 1 + int(random() % (kTiles - 1));
            waitWithoutLoop([&] { return tiles_done >= tiles; });
            break;
        }
        case AfterTheLastTile:
            ASSERT_TRUE(waitWithoutLoop([&] { return !adjuster->is_background_thread_active(); }));
            break;
        case NotStopped: {
            const size_t before = delegate->results();
            ASSERT_TRUE(runUntil([&] { return delegate->results() > before; })) << "run " << run;
            ++finished;
            continue;
        }
        }
        const size_t results = delegate->results();
        const size_t reports = delegate->progress.size();
        adjuster->cancel_background_thread();
        ++stopped;
        ASSERT_FALSE(adjuster->is_background_thread_active()) << "run " << run;
        drainMainLoop();
        ASSERT_EQ(delegate->results(), results) << "a result of stopped run " << run << " arrived";
        ASSERT_EQ(delegate->progress.size(), reports) << "progress of stopped run " << run << " arrived";
    }
    drainMainLoop();
    EXPECT_EQ(delegate->results(), size_t(finished));
    for (const auto& end : delegate->ends)
        ASSERT_EQ(argbPixels(end.image)[1], 1);
    EXPECT_GT(stopped, kRuns / 2);
    EXPECT_GT(finished, kRuns / 8);
    EXPECT_FALSE(delegate->called_off_main_thread);
}

}  // namespace
