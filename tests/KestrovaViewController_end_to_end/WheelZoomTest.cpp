// The wheel over the main screen's photo: it zooms about the pointer, but
// never below the fit, and a zoom out that reaches the fit leaves the photo
// centred in its area as a fit does; while an effect is tried the photo
// holds still.

#include "MainScreenTest.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

namespace {

using kestrova_test::MainScreenTest;

// What SDL reports for one notch of the X server's wheel, away from the user and towards.
constexpr ui::Float kZoomIn = 1, kZoomOut = -1;

class WheelZoomTest : public MainScreenTest {
protected:
    bool turn(ui::Point at, ui::Float notches) { return driver.turnWheel(at, 0, notches); }
};

TEST_F(WheelZoomTest, ZoomingOutStopsAtTheFitWithThePhotoCentred)
{
    auto c = showMainScreenWithPhoto(1600, 1000);
    const ui::Rect fitted = shownPicture(*c);
    const float fit = c->iv()->scale();
    const ui::Point centre(fitted.midX(), fitted.midY());

    EXPECT_FALSE(turn(centre, kZoomOut)) << "already at the fit";
    EXPECT_EQ(shownPicture(*c), fitted);

    // In about a point off the centre, so that the picture leaves the middle.
    const ui::Point aside(fitted.minX() + fitted.width() / 5, fitted.minY() + fitted.height() / 4);
    for (int notch = 0; notch < 4; ++notch)
        ASSERT_TRUE(turn(aside, kZoomIn));
    ASSERT_GT(c->iv()->scale(), fit);
    ASSERT_NE(shownPicture(*c).midX(), fitted.midX());

    int zoomedOut = 0;
    while (turn(aside, kZoomOut)) {
        ASSERT_LT(++zoomedOut, 20) << "the zoom out never stops";
    }
    EXPECT_GE(zoomedOut, 4);
    EXPECT_FLOAT_EQ(c->iv()->scale(), fit);
    const ui::Rect back = shownPicture(*c);
    EXPECT_NEAR(back.midX(), fitted.midX(), 0.5);
    EXPECT_NEAR(back.midY(), fitted.midY(), 0.5);
    EXPECT_NEAR(back.width(), fitted.width(), 0.5);
    screenshot("back at the fit");
}

TEST_F(WheelZoomTest, WhileAnEffectIsTriedThePhotoHoldsStill)
{
    auto c = showMainScreenWithPhoto(400, 300);
    ASSERT_NO_FATAL_FAILURE(previewFirstEffect(*c));
    const ui::Rect shown = shownPicture(*c);
    const ui::Point centre(shown.midX(), shown.midY());
    EXPECT_FALSE(turn(centre, kZoomIn));
    EXPECT_FALSE(turn(centre, kZoomOut));
    EXPECT_EQ(shownPicture(*c), shown);
    EXPECT_TRUE(c->filter_preview_vc()) << "the wheel pressed nothing";
}

}  // namespace
