#include "PostcardPhotoTestSupport.h"
#include "support/ScreenTest.h"

#include "postcard/screens/PCCropViewController.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/views/PCLoadingView.h"

#include "uikit/Device.h"
#include "uikit/NavigationController.h"

#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace {

// The crop screen on the phone, first in a navigation stack, over a photo
// manager holding one photo; the message screen is a stand-in.
class PostcardCropScreen : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
        PCCropViewController::registerScreen();
        PCScreenRegistry::registerMaker(PCScreenRegistry::kMessageView, [](const PCScreenArguments&) {
            auto next = std::make_shared<ui::ViewController>();
            next->setTitle("message");
            return next;
        });
        router = PCRouteManager::init();
    }
    void TearDown() override
    {
        PCScreenRegistry::registerMaker(PCScreenRegistry::kMessageView, {});
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
    }

    // Shows the crop screen over `images` without letting the clock run,
    // then waits (in real time) for the display copy when there is a photo.
    void open(std::vector<gfx::ImageRef> images)
    {
        const bool hasPhoto = !images.empty() && images[0];
        photos = PCPhotoManager::initWithAssets(std::move(images), 0);
        crop = PCCropViewController::create();
        nav = std::make_shared<ui::NavigationController>(crop);
        driver.setRootViewController(nav);
        if (hasPhoto) {
            ASSERT_TRUE(waitFor([&] { return crop->imageView() && crop->imageView()->image(); }));
        }
    }
    static bool waitFor(const std::function<bool()>& condition) { return fnd::RunLoop::main().runUntil(condition, 20); }
    PCLoadingView* overlay() const
    {
        for (const auto& v : crop->view()->subviews())
            if (auto* loading = dynamic_cast<PCLoadingView*>(v.get()))
                return loading;
        return nullptr;
    }
    ui::Float viewHeight() const { return crop->view()->bounds().height(); }

    std::shared_ptr<PCRouteManager> router;
    std::shared_ptr<PCPhotoManager> photos;
    std::shared_ptr<PCCropViewController> crop;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(PostcardCropScreen, CardOrientationZoomLimitAndStartingSizeFollowThePhoto)
{
    struct Case {
        int width, height;
        ui::Size window;
        ui::Float maximumZoom;
        ui::Size imageView;  // at zoom 1, whole points
        const char* overlay;
    };
    const Case cases[] = {
        {3600, 2700, {320, 213}, 2, {320, 240}, "horizontal"},
        {1800, 1000, {320, 213}, 1, {384, 213}, "horizontal"},  // wider than 3:2: filled by height
        {1000, 1000, {320, 213}, 1, {320, 320}, "horizontal"},  // a square photo is a landscape card
        {2400, 3600, {237, 356}, 2, {237, 356}, "vertical"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        open({postcard_test::markedImage(c.width, c.height)});
        const ui::Rect window = crop->scrollView()->frame();
        EXPECT_EQ(window.size, c.window);
        EXPECT_EQ(window.minY(), (viewHeight() - 60) / 2 - c.window.height / 2) << "centred above the foot";
        EXPECT_EQ(crop->scrollView()->maximumZoomScale(), c.maximumZoom);
        EXPECT_EQ(crop->imageView()->frame(), ui::Rect(ui::Point{0, 0}, c.imageView));
        EXPECT_EQ(crop->overlayImageView()->image(),
                  gfx::Image::named(std::string("Postcard.framework/Resources/bg_crop_bounds_") + c.overlay + ".png"));
        for (const auto& border : crop->borders())
            EXPECT_LE(border->frame().maxY(), viewHeight() - 60) << "the foot stays uncovered";
    }
}

TEST_F(PostcardCropScreen, ContinueCutsTheVisiblePartToPrintSizeAndMovesOn)
{
    open({postcard_test::markedImage(3600, 2700)});
    EXPECT_EQ(crop->title(), "Move and Scale");
    EXPECT_EQ(crop->imageView()->image()->size(), (gfx::Size{640, 480})) << "the display copy";
    EXPECT_EQ(crop->scrollView()->contentOffset(), (ui::Point{0, 14})) << "centred: half of 27 points, rounded";
    EXPECT_FALSE(crop->activityView()->isAnimating());
    const ui::Rect window = crop->scrollView()->frame();
    const ui::Rect area = crop->view()->bounds();
    ASSERT_GE(crop->borders().size(), 2u) << "above and below the window";
    EXPECT_EQ(crop->borders()[0]->frame(), ui::Rect(0, 0, area.width(), window.minY()));
    EXPECT_EQ(crop->borders()[1]->frame(),
              ui::Rect(0, window.maxY(), area.width(), area.height() - 60 - window.maxY()));
    EXPECT_EQ(PCCropViewController::cropRectInPhoto({3600, 2700}, {0, 14}, window.size, {320, 240}),
              gfx::Rect(0, 157, 3600, 2397));

    ASSERT_TRUE(driver.tap(crop->continueButton()));
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->loadingLabel().text(), "Processing...");
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 2; }));
    EXPECT_EQ(nav->viewControllers().back()->title(), "message");
    const auto final = postcard_test::decoded(*photos->firstFinalAsset());
    ASSERT_TRUE(final);
    EXPECT_EQ(final->size(), (gfx::Size{1800, 1200}));
    // The photo's red corner (270 pixels) lost its top 157 rows: about 56 rows are left at print scale.
    EXPECT_TRUE(postcard_test::isRedAt(final, 20, 50));
    EXPECT_FALSE(postcard_test::isRedAt(final, 20, 64));
}

// With no next screen to move to, the overlay shows how long it stays.
TEST_F(PostcardCropScreen, TheOverlayGoesEightyFiveHundredthsOfASecondAfterTheCropIsStored)
{
    PCScreenRegistry::registerMaker(PCScreenRegistry::kMessageView, {});
    open({postcard_test::markedImage(3600, 2700)});
    ASSERT_TRUE(driver.tap(crop->continueButton()));
    ASSERT_TRUE(waitFor([&] { return photos->firstFinalAsset().has_value(); }));
    driver.advance(0.84);
    EXPECT_NE(overlay(), nullptr);
    driver.advance(0.02);
    driver.finishAnimations();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(PostcardCropScreen, APhotoThatCannotBeEnlargedShowsTheNoticeForAMoment)
{
    open({postcard_test::markedImage(1800, 1000)});
    const auto shown = [&] { return crop->growlView()->layer().presentation().opacity; };
    driver.advance(0.2);
    EXPECT_GT(shown(), 0);
    EXPECT_LT(shown(), 1);
    driver.advance(0.25);
    EXPECT_EQ(shown(), 1);
    driver.advance(2.4);
    EXPECT_EQ(shown(), 1) << "held for 2.5 s";
    driver.advance(0.3);
    EXPECT_LT(shown(), 1);
    driver.advance(0.3);
    EXPECT_EQ(shown(), 0);
}

TEST_F(PostcardCropScreen, ContinueDoesNothingWhileThePhotoMovesOrWithoutAPhoto)
{
    open({postcard_test::markedImage(3600, 2700)});
    crop->scrollView()->setZoomScale(2);
    // A flick: four quick moves to the left, then the finger lifts.
    const ui::Rect window = crop->scrollView()->frame();
    const ui::Point start{window.minX() + 250, window.midY() + 40};
    driver.touchDown(start);
    for (int i = 1; i <= 4; ++i) {
        driver.advance(0.016);
        driver.touchMove(ui::Point{start.x - 30 * ui::Float(i), start.y});
    }
    driver.touchUp(ui::Point{start.x - 120, start.y});
    ASSERT_TRUE(crop->scrollView()->isDecelerating());
    ASSERT_TRUE(driver.tap(crop->continueButton()));
    EXPECT_EQ(overlay(), nullptr);
    driver.finishAnimations();

    // No photo at all: the landscape window, the spinner stopped, no crop.
    open({});
    EXPECT_EQ(crop->scrollView()->frame(), ui::Rect(0, 72, 320, 213));
    EXPECT_FALSE(crop->activityView()->isAnimating());
    ASSERT_TRUE(driver.tap(crop->continueButton()));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(photos->firstFinalAsset().has_value());
}

}  // namespace
