#include "AdjusterTestSupport.h"

#include "support/LogCapture.h"

#include <algorithm>
#include <atomic>

namespace {

using namespace adjuster_test;

// A tile's first colour byte tells which image it came from.
constexpr uint8_t kHoldingRed = 200;

class ImageAdjusterRunTest : public ::testing::Test {
protected:
    void SetUp() override { adjuster->setDelegate(delegate); }

    static gfx::ImageRef plainImage(int width, int height, uint8_t red)
    {
        return makeImage(width, height, [red](int, int) { return std::array<uint8_t, 4>{255, red, 0, 0}; });
    }
    // Makes the hook hold its first tile until the run is asked to stop, for
    // tiles of the image whose red is kHoldingRed; `entered` tells when.
    void holdFirstTileUntilCancelled()
    {
        // The adjuster itself, not the fixture's pointer, which a test may reset meanwhile.
        adjuster->onTile = [this, self = adjuster.get()](size_t index, uint8_t* data) {
            self->countAndReport(1);
            if (index != 0 || data[1] != kHoldingRed)
                return;
            entered = true;
            waitWithoutLoop([self] { return self->need_cancel_background_thread(); });
            left = true;
        };
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<RecordingAdjuster> adjuster = std::make_shared<RecordingAdjuster>();
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
};

TEST_F(ImageAdjusterRunTest, APreviewEndsWithItsResultAndAFullSizeRunWithItsOwn)
{
    adjuster->setImage(plainImage(20, 10, 1));
    adjuster->setMain_image(plainImage(40, 30, 2));

    adjuster->adjust_image_begin(false);
    EXPECT_TRUE(adjuster->is_background_thread_active());
    ASSERT_TRUE(runUntil([&] { return delegate->results() == 1; }));
    ASSERT_EQ(delegate->ends.size(), 1u);
    EXPECT_FALSE(delegate->ends[0].is_main);
    EXPECT_EQ(delegate->ends[0].image->pixelWidth(), 20);
    EXPECT_TRUE(adjuster->has_changed());
    EXPECT_FALSE(adjuster->is_background_thread_active());

    adjuster->adjust_main_image();
    ASSERT_TRUE(runUntil([&] { return delegate->results() == 2; }));
    ASSERT_EQ(delegate->main_ends.size(), 1u);
    EXPECT_EQ(delegate->main_ends[0]->pixelWidth(), 40);
    EXPECT_FALSE(adjuster->has_changed()) << "the full-size image has the change now";

    ASSERT_EQ(delegate->begins.size(), 2u);
    EXPECT_FALSE(delegate->begins[0].is_long) << "a preview is long as the caller says";
    EXPECT_TRUE(delegate->begins[1].is_long) << "a full-size run is always long";
    EXPECT_FALSE(delegate->called_off_main_thread);
}

TEST_F(ImageAdjusterRunTest, ACancelBetweenTilesDeliversNothingAndKeepsHasChanged)
{
    for (bool had_changed : {false, true}) {
        SCOPED_TRACE(had_changed ? "after a preview result" : "before any result");
        adjuster->tiles.clear();
        adjuster->setHas_changed(had_changed);
        holdFirstTileUntilCancelled();
        adjuster->setImage(plainImage(300, 300, kHoldingRed));
        entered = false;
        adjuster->adjust_image_begin(false);
        ASSERT_TRUE(waitWithoutLoop([&] { return entered.load(); }));
        adjuster->cancel_background_thread();

        EXPECT_FALSE(adjuster->is_background_thread_active()) << "the worker left the active state itself";
        EXPECT_FALSE(adjuster->need_cancel_background_thread());
        drainMainLoop();
        EXPECT_EQ(adjuster->tiles.size(), 1u) << "stopped before the second tile";
        EXPECT_EQ(delegate->results(), 0u);
        EXPECT_TRUE(delegate->progress.empty()) << "the first tile's progress belongs to a stopped run";
        EXPECT_EQ(adjuster->has_changed(), had_changed);
    }
}

TEST_F(ImageAdjusterRunTest, AFinishedRunThatIsCancelledBeforeItsDeliveryDeliversNothing)
{
    adjuster->setImage(plainImage(10, 10, 1));
    adjuster->adjust_image_begin(false);
    ASSERT_TRUE(waitWithoutLoop([&] { return !adjuster->is_background_thread_active(); }));
    adjuster->cancel_background_thread();  // its result is already on its way
    drainMainLoop();
    EXPECT_EQ(delegate->results(), 0u);
    EXPECT_FALSE(adjuster->has_changed());
}

TEST_F(ImageAdjusterRunTest, TwoStartsBackToBackGiveOneResultTheSecondOnes)
{
    for (bool first_still_running : {true, false}) {
        SCOPED_TRACE(first_still_running ? "the first run holds a tile" : "the first run may have finished");
        delegate = std::make_shared<RecordingDelegate>();
        adjuster->setDelegate(delegate);
        adjuster->tiles.clear();
        if (first_still_running)
            holdFirstTileUntilCancelled();
        else
            adjuster->onTile = nullptr;
        const gfx::ImageRef second = plainImage(30, 20, 7);
        adjuster->setImage(plainImage(300, 20, kHoldingRed));  // two tiles
        entered = false;
        left = false;
        adjuster->adjust_image_begin(false);
        if (first_still_running) {
            ASSERT_TRUE(waitWithoutLoop([&] { return entered.load(); }));
        }
        adjuster->setImage(second);
        adjuster->adjust_image_begin(false);
        if (first_still_running) {
            EXPECT_TRUE(left) << "the second start waited until the first run had stopped";
        }
        ASSERT_TRUE(runUntil([&] { return delegate->results() > 0; }));
        drainMainLoop();
        ASSERT_EQ(delegate->ends.size(), 1u);
        EXPECT_TRUE(argbPixels(delegate->ends[0].image) == argbPixels(second));
        EXPECT_EQ(delegate->begins.size(), 2u);
        if (first_still_running) {
            const auto first_tiles = std::count_if(adjuster->tiles.begin(), adjuster->tiles.end(),
                                                   [](const Tile& tile) { return tile.bytes[1] == kHoldingRed; });
            EXPECT_EQ(first_tiles, 1) << "the second start stopped the first run between its tiles";
        }
    }
}

TEST_F(ImageAdjusterRunTest, ATileWithoutABitmapEndsTheRunWithNothingDelivered)
{
    std::atomic<int> made{0};
    adjuster->setTileMakerForTesting([&made](int width, int height) -> gfx::BitmapContextRef {
        if (++made == 3)
            return nullptr;
        return gfx::BitmapContext::create(width, height, gfx::AlphaInfo::PremultipliedFirst).value();
    });
    adjuster->setHas_changed(true);
    adjuster->setImage(plainImage(600, 300, 1));  // six tiles
    testing_support::LogCapture log;
    adjuster->adjust_image_begin(false);
    ASSERT_TRUE(waitWithoutLoop([&] { return !adjuster->is_background_thread_active(); }));
    drainMainLoop();
    EXPECT_EQ(delegate->results(), 0u);
    EXPECT_EQ(adjuster->tiles.size(), 2u) << "the third tile is not processed";
    EXPECT_TRUE(adjuster->has_changed());
    EXPECT_TRUE(log.contains("no bitmap for the tile at 256, 0 (256 x 256)")) << log.text();
}

TEST_F(ImageAdjusterRunTest, NothingStartsWithoutAnImage)
{
    testing_support::LogCapture log;
    adjuster->adjust_image_begin(true);
    adjuster->adjust_main_image();
    EXPECT_FALSE(adjuster->is_background_thread_active());
    EXPECT_TRUE(delegate->begins.empty());
    EXPECT_TRUE(log.contains("no preview image to adjust"));
    EXPECT_TRUE(log.contains("no full-size image to adjust"));
}

TEST_F(ImageAdjusterRunTest, AnAdjusterLetGoMidRunStopsItsWorkerAndDeliversNothing)
{
    holdFirstTileUntilCancelled();
    adjuster->setImage(plainImage(300, 10, kHoldingRed));
    adjuster->adjust_image_begin(false);
    ASSERT_TRUE(waitWithoutLoop([&] { return entered.load(); }));
    adjuster.reset();  // waits for the worker
    drainMainLoop();
    EXPECT_EQ(delegate->results(), 0u);
    EXPECT_TRUE(delegate->progress.empty());
}

TEST_F(ImageAdjusterRunTest, ResetHandsTheFullImageBackAndClearsBothFlagsSilently)
{
    const gfx::ImageRef main_image = plainImage(5, 5, 3);
    adjuster->setMain_image(main_image);
    adjuster->setHas_changed(true);
    adjuster->setSettings_have_changed(true);
    ASSERT_EQ(delegate->settings_changes, std::vector<bool>{true}) << "the setter tells the delegate";

    adjuster->reset();
    ASSERT_EQ(delegate->ends.size(), 1u);
    EXPECT_EQ(delegate->ends[0].image, main_image);
    EXPECT_TRUE(delegate->ends[0].is_main);
    EXPECT_FALSE(adjuster->has_changed());
    EXPECT_FALSE(adjuster->settings_have_changed());
    EXPECT_EQ(delegate->settings_changes, std::vector<bool>{true}) << "reset tells nobody";
}

TEST_F(ImageAdjusterRunTest, ResetStopsAPreviewThatWouldReplaceTheImageHandedBack)
{
    holdFirstTileUntilCancelled();
    adjuster->setImage(plainImage(300, 10, kHoldingRed));
    adjuster->setMain_image(plainImage(5, 5, 3));
    adjuster->adjust_image_begin(false);
    ASSERT_TRUE(waitWithoutLoop([&] { return entered.load(); }));
    adjuster->reset();
    drainMainLoop();
    ASSERT_EQ(delegate->ends.size(), 1u);
    EXPECT_TRUE(delegate->ends[0].is_main);
}

// ---- the parts nothing in the editor calls

TEST_F(ImageAdjusterRunTest, TheWindowHookLeavesThePixelsAlone)
{
    std::vector<uint8_t> pixels(16 * 4, 77);
    adjuster->ImageAdjuster::adjust_image_with_data(pixels.data(), gfx::Rect(0, 0, 4, 4), gfx::Rect(1, 1, 2, 2));
    EXPECT_EQ(pixels, std::vector<uint8_t>(16 * 4, 77));
}

TEST_F(ImageAdjusterRunTest, GettingDataFromTheMainImageTellsTheDelegate)
{
    adjuster->on_get_data_from_main_image();
    EXPECT_EQ(delegate->got_data, 1);
}

TEST_F(ImageAdjusterRunTest, TheExcessiveRectIsTheWindowWidenedAndClippedInWholePixels)
{
    struct Case {
        gfx::Rect window;
        int excess;
        gfx::Rect expected;  // in a 100 x 100 image
    };
    for (const Case& c : {
             Case{{10, 20, 30, 40}, 5, {5, 15, 40, 50}},
             Case{{2, 3, 30, 40}, 5, {0, 0, 37, 48}},
             Case{{80, 70, 30, 40}, 5, {75, 65, 25, 35}},
             Case{{10.7f, 20.2f, 30, 40}, 5, {5, 15, 40, 50}},
             Case{{10, 10, 10, 10}, 0, {10, 10, 10, 10}},
         }) {
        SCOPED_TRACE(testing::Message() << c.window.origin.x << ", " << c.window.origin.y << " excess " << c.excess);
        EXPECT_EQ(ImageAdjuster::get_excessive_image_data_rect_for_window_rect(c.window, {100, 100}, c.excess),
                  c.expected);
    }
}

TEST_F(ImageAdjusterRunTest, RectsAndSizesPrintInTheirConsoleFormats)
{
    testing::internal::CaptureStdout();
    ImageAdjuster::print_rect(gfx::Rect(1.5f, 2, 3, 4));
    ImageAdjuster::print_size(gfx::Size{5, 6.25f});
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "RECT:orig.x=1.500000 orig.y=2.000000 size.w=3.000000 size.h=4.000000\n"
              "SIZE:size.w=5.000000 size.h=6.250000\n");
}

}  // namespace
