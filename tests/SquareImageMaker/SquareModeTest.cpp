#include "SquareMakerTestSupport.h"

using namespace square_maker_test;

namespace {

class SquareMode : public SquareMakerTest {
protected:
    // What a fresh start of the program would read from disk.
    bool storedOnDisk(bool* value)
    {
        fnd::UserDefaults fresh(fnd::UserDefaults::standard().filePath());
        if (fresh.objectForKey(kSqareImageMakerControllerShowSquare).isNull())
            return false;
        *value = fresh.boolForKey(kSqareImageMakerControllerShowSquare);
        return true;
    }
};

}  // namespace

TEST_F(SquareMode, WithoutAStoredModeThePhotoIsKeptWholeAndOKCutsNothing)
{
    const gfx::ImageRef picture = photo(3000, 2000);
    auto controller = open(picture, false);
    EXPECT_FALSE(controller->cropMode());
    EXPECT_TRUE(controller->changeModeButton()->isSelected());
    EXPECT_EQ(controller->squareView()->alpha(), 0);
    ui::ScrollView& scroll = *controller->scrollView();
    EXPECT_FALSE(scroll.isUserInteractionEnabled());
    EXPECT_EQ(controller->contentImageView()->frame(), ui::Rect(-50, -58, 700, 716))
        << "from the top of the screen, centred on the window";
    const ui::ImageView& shown = *controller->contentImageView();
    EXPECT_EQ(shown.convertRectToView(shown.bounds(), nullptr).midX(), 512) << "the photo is centred on the screen";
    EXPECT_EQ(controller->contentImageView()->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(scroll.minimumZoomScale(), 1);
    EXPECT_EQ(scroll.maximumZoomScale(), 1);
    screenshot("whole");
    EXPECT_EQ(controller->savedFrame(), ui::Rect(0, 0, 900, 600)) << "the crop frame is kept for later";

    // No panning or zooming reaches the photo.
    const ui::Point centre = driver.centerOf(scroll);
    driver.drag(centre, ui::Point{centre.x - 200, centre.y});
    driver.pinch(centre, 50, 300);
    settle();
    EXPECT_EQ(scroll.contentOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(scroll.zoomScale(), 1);

    pressOK();
    ASSERT_EQ(delegate->oks, 1);
    EXPECT_EQ(delegate->original, picture);
    EXPECT_FALSE(delegate->cropped);
}

TEST_F(SquareMode, SwitchingStoresTheModeAtOnceAndOKPutsItOnDisk)
{
    auto controller = open(photo(3000, 2000), false);
    fnd::UserDefaults::standard().synchronize();
    ASSERT_TRUE(tapTitled("Whole photo"));
    EXPECT_TRUE(controller->cropMode());
    EXPECT_FALSE(controller->changeModeButton()->isSelected());
    EXPECT_TRUE(fnd::UserDefaults::standard().boolForKey(kSqareImageMakerControllerShowSquare));

    // Back in crop mode: the crop frame, the square centred, the overlay and
    // the gestures back.
    ui::ScrollView& scroll = *controller->scrollView();
    EXPECT_EQ(controller->contentImageView()->frame(), ui::Rect(0, 0, 900, 600));
    EXPECT_EQ(scroll.contentOffset(), (ui::Point{150, 0}));
    EXPECT_EQ(controller->squareView()->alpha(), 1);
    EXPECT_TRUE(scroll.isUserInteractionEnabled());
    EXPECT_EQ(scroll.maximumZoomScale(), 3);
    EXPECT_EQ(scroll.zoomScale(), 1);
    screenshot("square");

    pressOK();
    bool stored = false;
    ASSERT_TRUE(storedOnDisk(&stored)) << "OK writes the defaults";
    EXPECT_TRUE(stored);
    ASSERT_EQ(delegate->oks, 1);
    EXPECT_TRUE(delegate->cropped) << "the switch took effect: a square is cut";
}

TEST_F(SquareMode, LeavingTheZoomForKeepWholeMakesTheSameCropFrameOnReturn)
{
    auto controller = open(photo(2000, 3000));
    ui::ScrollView& scroll = *controller->scrollView();
    scroll.setZoomScale(2.5f);
    scroll.setContentInset(ui::EdgeInsets{10, 0, 0, 0});
    ASSERT_TRUE(tapTitled("Whole photo"));
    EXPECT_FALSE(controller->cropMode());
    EXPECT_EQ(scroll.zoomScale(), 1);
    EXPECT_EQ(controller->savedFrame(), ui::Rect(0, 0, 600, 900)) << "saved at zoom 1";
    EXPECT_EQ(controller->contentImageView()->frame(), ui::Rect(-50, -68, 700, 716)) << "the inset is passed too";
    EXPECT_FALSE(fnd::UserDefaults::standard().boolForKey(kSqareImageMakerControllerShowSquare));

    scroll.setContentInset(ui::EdgeInsets{});
    ASSERT_TRUE(tapTitled("Whole photo"));
    EXPECT_EQ(controller->contentImageView()->frame(), ui::Rect(0, 0, 600, 900));
    EXPECT_EQ(scroll.contentOffset(), (ui::Point{0, 150}));
}

TEST_F(SquareMode, CancelWritesTheModeAndSaysNothingWasChosen)
{
    open(photo(300, 200));
    ASSERT_TRUE(tapTitled("Whole photo"));
    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_EQ(delegate->oks, 0);
    bool stored = true;
    ASSERT_TRUE(storedOnDisk(&stored));
    EXPECT_FALSE(stored);
}

TEST_F(SquareMode, OKShowsTheWaitingViewFirstAndReportsOnTheNextTurn)
{
    auto waiting = std::make_shared<WaitingDelegate>();
    waiting->waiting->setFrame(ui::Rect(0, 12, 1024, 768));
    delegate = waiting;
    const gfx::ImageRef picture = photo(300, 200);
    auto controller = open(picture);
    driver.tap(viewTitled("OK"));
    EXPECT_EQ(waiting->oks, 0) << "not before the loop turns";
    EXPECT_EQ(waiting->waiting->frame(), ui::Rect(131, 12, 1024, 768));
    EXPECT_EQ(controller->view()->subviews().back(), waiting->waiting) << "over the whole screen";
    driver.runUntilIdle();
    ASSERT_EQ(waiting->oks, 1);
    EXPECT_EQ(waiting->original, picture);
    ASSERT_TRUE(waiting->cropped);
    EXPECT_EQ(waiting->cropped->size(), (gfx::Size{200, 200}));
}

TEST_F(SquareMode, TheHintSaysWhatTheModeDoesAndRestsLongEnoughToBeRead)
{
    auto controller = std::make_shared<SquareImageMakerController>(photo(300, 200));
    driver.setRootViewController(controller);
    const ui::View& hint = *controller->hintView();
    auto shown = [&] { return hint.layer().presentation(driver.now()).opacity; };
    auto says = [&] { return controller->hintLabel()->text(); };
    EXPECT_EQ(says(), SquareImageMakerController::kKeepWholeHint) << "no stored mode: the photo is kept whole";
    EXPECT_EQ(controller->hintLabel()->textColor(), ui::Color::white());
    EXPECT_FLOAT_EQ(shown(), 0);
    driver.advance(1.0);
    EXPECT_GT(shown(), 0.1f) << "fading in";
    EXPECT_LT(shown(), 0.9f);
    driver.advance(1.0);
    driver.runUntilIdle();
    EXPECT_FLOAT_EQ(shown(), 1);
    driver.advance(SquareImageMakerController::kHintReadingTime - 0.1);
    EXPECT_FLOAT_EQ(shown(), 1) << "it rests at full strength";
    driver.advance(1.1);
    EXPECT_GT(shown(), 0.1f) << "fading out";
    EXPECT_LT(shown(), 0.9f);
    driver.advance(1.0);
    driver.runUntilIdle();
    EXPECT_FLOAT_EQ(shown(), 0);

    // A switch says what the new mode does, in full again (the clock moves
    // only as the test says, so the fades can be watched).
    ASSERT_TRUE(driver.tap(viewTitled("Whole photo")));
    ASSERT_TRUE(controller->cropMode());
    EXPECT_EQ(says(), SquareImageMakerController::kCropHint);
    driver.advance(SquareImageMakerController::kHintFadeDuration + 1);
    driver.runUntilIdle();
    EXPECT_FLOAT_EQ(shown(), 1);
    ASSERT_TRUE(driver.tap(viewTitled("Whole photo")));
    EXPECT_EQ(says(), SquareImageMakerController::kKeepWholeHint);
    driver.advance(SquareImageMakerController::kHintFadeDuration + SquareImageMakerController::kHintReadingTime - 0.5);
    EXPECT_FLOAT_EQ(shown(), 1) << "the earlier showing's fade-out does not cut this one short";
}
