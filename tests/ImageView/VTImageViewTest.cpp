// The main screen's picture: zoom bounds and their notification, fitting,
// the cross-fade to a new image (plain and turned), and the forwarded pan,
// pinch and taps.

#include "ImageViewTestSupport.h"

#include "uikit/Device.h"
#include "uikit/UITestUtil.h"

#include "foundation/NotificationCenter.h"

#include <numbers>

namespace {

using image_view_test::expectNear;
using image_view_test::expectScale;
using image_view_test::ImageViewTest;
using image_view_test::isFinite;
using ui::Point;
using ui::Rect;
using ui::TouchPhase;
using ui_test::solidImage;

constexpr Point kFitCentre{380, 413};

TEST_F(ImageViewTest, StartsWithItsDefaultsAndAPictureInTheMiddleHalf)
{
    EXPECT_EQ(view->shadow_offset(), (ui::Size{10, 10}));
    auto fresh = std::make_shared<VTImageView>(Rect(0, 0, 400, 200));
    EXPECT_EQ(fresh->scale(), 1.0f);
    EXPECT_EQ(fresh->scale_min(), 1.0f);
    EXPECT_EQ(fresh->scale_max(), 1.0f);
    EXPECT_TRUE(fresh->fit_rect().isNull());
    EXPECT_EQ(fresh->image_view()->frame(), Rect(100, 50, 200, 100));
    EXPECT_TRUE(fresh->image_view()->isMultipleTouchEnabled());
    EXPECT_TRUE(ui::Device::currentDevice().isGeneratingDeviceOrientationNotifications());

    // Set up again from the interface file: still one picture.
    fresh->awakeFromNib();
    EXPECT_EQ(fresh->subviews().size(), 1u);
}

TEST(ImageView, AsksForOrientationNotificationsWhileItLives)
{
    ui::Device& device = ui::Device::currentDevice();
    ASSERT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    {
        auto view = std::make_shared<VTImageView>(Rect(0, 0, 100, 100));
        view->awakeFromNib();
        EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
        device.setOrientation(ui::DeviceOrientation::LandscapeLeft);  // heard, and nothing changes
        EXPECT_EQ(view->image_view()->frame(), Rect(25, 25, 50, 50));
    }
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    device.setOrientation(ui::DeviceOrientation::LandscapeRight);
}

TEST_F(ImageViewTest, AScaleIsAppliedOnlyStrictlyBetweenTheBoundsAndThenPostedOnce)
{
    view->setScale_min(0.5f);
    int posts = 0;
    const void* sender = nullptr;
    auto token = fnd::NotificationCenter::defaultCenter().observe(VTImageViewScaleDidChange, nullptr,
                                                                  [&](const fnd::Notification& n) {
                                                                      ++posts;
                                                                      sender = n.object();
                                                                  });
    struct Case {
        float asked;
        bool applied;
    };
    for (const Case c : {Case{0.5f, false}, Case{2.0f, false}, Case{0.4f, false}, Case{2.5f, false}, Case{1.5f, true},
                         Case{0.75f, true}}) {
        SCOPED_TRACE(c.asked);
        posts = 0;
        const float before = view->scale();
        const ui::AffineTransform transform = view->image_view()->transform();
        view->setScale(c.asked);
        if (c.applied) {
            EXPECT_EQ(view->scale(), c.asked);
            expectScale(view->image_view()->transform(), transform.a * c.asked / before);
            EXPECT_EQ(posts, 1);
            EXPECT_EQ(sender, view.get());
        } else {
            EXPECT_EQ(view->scale(), before);
            EXPECT_EQ(view->image_view()->transform(), transform);
            EXPECT_EQ(posts, 0);
        }
    }
}

TEST_F(ImageViewTest, FittingCentresTheImageInTheFitRectangleAndDrawsItThere)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    EXPECT_FLOAT_EQ(view->scale(), 0.25f);
    EXPECT_FLOAT_EQ(view->scale_min(), 0.5f * 320 / 3000);
    expectScale(view->image_view()->transform(), 0.25f);
    expectNear(view->image_view()->center(), kFitCentre);
    expectNear(view->image_view()->frame(), Rect(5, 163, 750, 500));
    EXPECT_EQ(driver.pixelAt({10, 170}), 0xff0000ffu);
    EXPECT_EQ(driver.pixelAt({750, 660}), 0xff0000ffu);
    EXPECT_NE(driver.pixelAt({10, 160}), 0xff0000ffu);

    // A fitting factor of 2.5 is at or above the maximum: the scale stays,
    // the picture is centred all the same.
    view->image_view()->setCenter({100, 100});
    view->setImage(solidImage(300, 200, 0xff00ff00));
    EXPECT_FLOAT_EQ(view->scale(), 0.25f);
    expectNear(view->image_view()->center(), kFitCentre);

    // The image already shown: no refit.
    view->image_view()->setCenter({100, 100});
    view->setImage(view->image());
    expectNear(view->image_view()->center(), {100, 100});
}

TEST_F(ImageViewTest, ATallImageFitsByItsHeight)
{
    view->setImage(solidImage(1000, 2000, 0xff0000ff));
    EXPECT_FLOAT_EQ(view->scale(), 684.0f / 2000);
    EXPECT_FLOAT_EQ(view->scale_min(), 0.5f * 256 / 2000);
    expectNear(view->image_view()->center(), kFitCentre);
}

TEST_F(ImageViewTest, NothingWithoutAreaIsFittedOrAnimated)
{
    // The first image, animated: nothing was shown to fade from.
    view->setImage(solidImage(3000, 2000, 0xff0000ff), true);
    EXPECT_EQ(view->image_view_old(), nullptr);
    EXPECT_FLOAT_EQ(view->scale(), 0.25f);
    EXPECT_FALSE(view->image_view()->layer().hasAnimations());

    // A picture whose size is zero keeps the zoom it had.
    view->image_view()->setImage_size({0, 0});
    view->fit_image();
    EXPECT_FLOAT_EQ(view->scale(), 0.25f);
    EXPECT_TRUE(isFinite(view->image_view()->transform()));

    // And taking the image away is no animated change either.
    view->setImage(nullptr, true);
    EXPECT_EQ(view->image_view_old(), nullptr);
    EXPECT_TRUE(isFinite(view->image_view()->transform()));
    expectNear(view->image_view()->layer().anchorPoint(), {0.5f, 0.5f});
}

TEST_F(ImageViewTest, AnAnimatedChangeStartsTheNewPictureWhereTheOldOneWasAndFadesTheOldOneOut)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    drag({300, 300}, {350, 320});
    const Point oldPosition{430, 433};
    expectNear(view->image_view()->center(), oldPosition);
    const auto first = view->image_view();

    // Half as wide: the new picture starts at twice the old scale.
    view->setImage(solidImage(1500, 1400, 0xff00ff00), true);
    const auto current = view->image_view();
    ASSERT_NE(current, first);
    EXPECT_EQ(view->image_view_old(), first);
    const float fitted = 684.0f / 1400;
    EXPECT_FLOAT_EQ(view->scale(), fitted);
    const ui::Layer::Presentation start = current->layer().presentation(driver.now());
    expectScale(start.transform, 0.25f * 2);
    expectNear(start.position, oldPosition);
    EXPECT_EQ(current->alpha(), 1.0f);
    EXPECT_TRUE(isFinite(start.transform));

    driver.advance(0.25);
    EXPECT_NE(view->image_view_old(), nullptr) << "the old picture fades for 0.5 s";
    driver.advance(0.25);
    EXPECT_EQ(view->image_view_old(), nullptr);
    EXPECT_EQ(first->superview(), nullptr);
    const ui::Layer::Presentation end = current->layer().presentation(driver.now());
    expectScale(end.transform, fitted);
    expectNear(end.position, kFitCentre);
    EXPECT_EQ(current->alpha(), 1.0f);
    EXPECT_EQ(view->subviews().size(), 1u);
}

TEST_F(ImageViewTest, ANewChangeRemovesTheOldPictureOfTheRunningOneAtOnce)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    view->setImage(solidImage(1500, 1000, 0xff00ff00), true);
    const auto fading = view->image_view_old();
    driver.advance(0.1);
    view->setImage(solidImage(600, 400, 0xffff0000), true);
    EXPECT_EQ(fading->superview(), nullptr);
    EXPECT_EQ(view->subviews().size(), 2u);
    driver.advance(0.5);
    EXPECT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->image_view()->alpha(), 1.0f);
}

TEST_F(ImageViewTest, AChangeWithATransformTurnsTheOldPictureIntoTheNewPlaceThenShowsTheNewOne)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    const auto first = view->image_view();
    const ui::AffineTransform quarter = ui::AffineTransform::makeRotation(std::numbers::pi_v<float> / 2);
    view->setImage(solidImage(2000, 3000, 0xff00ff00), true, quarter);

    const auto current = view->image_view();
    EXPECT_EQ(view->image_view_old(), first);
    EXPECT_EQ(current->alpha(), 0.0f);
    const float fitted = 684.0f / 3000;
    EXPECT_FLOAT_EQ(view->scale(), fitted);
    // Where the old picture ends: the new fitted place, turned.
    const ui::AffineTransform turned = ui::AffineTransform::makeScale(fitted, fitted).concat(quarter);
    EXPECT_NEAR(first->transform().a, turned.a, 1e-5);
    EXPECT_NEAR(first->transform().b, turned.b, 1e-5);
    EXPECT_NEAR(first->transform().c, turned.c, 1e-5);
    expectNear(first->center(), current->center());
    // Turned, the old 3000 x 2000 picture covers the new one's frame.
    expectNear(first->frame(), current->frame(), 0.01f);

    driver.advance(0.5);
    EXPECT_EQ(view->image_view_old(), nullptr);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(current->alpha(), 1.0f);
}

TEST_F(ImageViewTest, AOneFingerDragStopsShortOfTheEdges)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    // The fitted picture is (5, 163, 750, 500) in 1024 x 768.
    struct Case {
        ui::Point move, moved;
    };
    const Case cases[] = {
        {{-650, 0}, {-650, 0}},                         // right edge at 105 from the left
        {{-660, 0}, {0, 0}},                            // at 95
        {{645, 0}, {645, 0}},                           // left edge 374 from the right
        {{650, 0}, {0, 0}},                             // 369: the right side keeps 370
        {{0, -560}, {0, -560}},                         // bottom edge at 103
        {{0, -570}, {0, 0}},    {{0, 500}, {0, 500}},   // top edge 105 from the bottom
        {{0, 510}, {0, 0}},     {{-660, 30}, {0, 30}},  // each axis on its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x << ", " << c.move.y);
        view->fit_image();
        drag({400, 400}, {400 + c.move.x, 400 + c.move.y});
        expectNear(view->image_view()->center(), {kFitCentre.x + c.moved.x, kFitCentre.y + c.moved.y});
    }
}

TEST_F(ImageViewTest, APinchZoomsAboutTheFingersAndTheEndRecentresTheAnchorInPlace)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    send({{1, TouchPhase::Began, {250, 400}}, {2, TouchPhase::Began, {350, 400}}});
    send({{1, TouchPhase::Moved, {225, 400}}, {2, TouchPhase::Moved, {375, 400}}});
    EXPECT_FLOAT_EQ(view->scale(), 0.375f);
    // The point between the fingers stays under them.
    expectNear(view->image_view()->convertPointToView({(300.0f - 5) * 4, (400.0f - 163) * 4}, view.get()), {300, 400},
               0.01f);
    expectNear(view->image_view()->layer().anchorPoint(), {1180.0f / 3000, 948.0f / 2000}, 1e-5f);
    const Rect zoomed = view->image_view()->frame();

    send({{1, TouchPhase::Ended, {225, 400}}, {2, TouchPhase::Ended, {375, 400}}});
    expectNear(view->image_view()->layer().anchorPoint(), {0.5f, 0.5f});
    expectNear(view->image_view()->frame(), zoomed, 0.01f);
}

TEST_F(ImageViewTest, APinchThatLeavesTheInsetBoundsIsUndone)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    drag({400, 400}, {-200, 400});
    const Rect before = view->image_view()->frame();
    ASSERT_NEAR(before.maxX(), 155, 1e-3);
    // Zooming in about a point far right of the picture throws it off to the left.
    send({{1, TouchPhase::Began, {850, 400}}, {2, TouchPhase::Began, {950, 400}}});
    send({{1, TouchPhase::Moved, {825, 400}}, {2, TouchPhase::Moved, {975, 400}}});
    EXPECT_FLOAT_EQ(view->scale(), 0.25f);
    expectNear(view->image_view()->frame(), before, 0.01f);
    send({{1, TouchPhase::Ended, {825, 400}}, {2, TouchPhase::Ended, {975, 400}}});
    expectNear(view->image_view()->frame(), before, 0.01f);
}

TEST_F(ImageViewTest, ADoubleTapRefitsInAThirdOfASecondAndASingleTapDoesNot)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    drag({400, 400}, {300, 350});
    driver.tap({500, 500});
    driver.advance(1);
    expectNear(view->image_view()->center(), {280, 363});

    driver.doubleTap({500, 500});
    expectNear(view->image_view()->center(), kFitCentre);
    EXPECT_TRUE(view->image_view()->layer().hasAnimations());
    driver.advance(0.3);
    EXPECT_FALSE(view->image_view()->layer().hasAnimations());
}

TEST_F(ImageViewTest, APreviewIsStretchedOverTheImagesPlaceWithoutRefit)
{
    const auto full = solidImage(300, 200, 0xff0000ff);
    view->setImage(full);
    const Rect place = view->image_view()->frame();
    view->setPreviewImage(solidImage(150, 100, 0xffff0000));
    EXPECT_EQ(view->image(), full);
    EXPECT_EQ(view->image_view()->frame(), place);
    EXPECT_EQ(view->image_view()->image_size(), (ui::Size{300, 200}));
    EXPECT_EQ(driver.pixelAt({place.minX() + 2, place.minY() + 2}), 0xffff0000u);
    EXPECT_EQ(driver.pixelAt({place.maxX() - 2, place.maxY() - 2}), 0xffff0000u);
}

TEST_F(ImageViewTest, TwoQuarterTurnsTurnThePictureHalfWayRound)
{
    view->setImage(solidImage(3000, 2000, 0xff0000ff));
    view->rotate_image(90);
    view->rotate_image(90);
    EXPECT_NEAR(view->image_rotation_angle(), 3.1415927f, 1e-6);
    const ui::AffineTransform t = view->image_view()->transform();
    EXPECT_NEAR(t.a, -0.25f, 1e-5);
    EXPECT_NEAR(t.d, -0.25f, 1e-5);
    EXPECT_NEAR(t.b, 0, 1e-5);
    EXPECT_NEAR(t.c, 0, 1e-5);
}

TEST_F(ImageViewTest, TheBackgroundIsTheLayersContentsAndTheShadowOffsetReachesThePicture)
{
    const auto background = solidImage(4, 4, 0xff808080);
    view->setBackground_image(background);
    EXPECT_EQ(view->background_image(), background);
    EXPECT_EQ(view->layer().contents(), background);
    view->setShadow_offset({3, 4});
    EXPECT_EQ(view->image_view()->shadow_offset(), (ui::Size{3, 4}));
}

}  // namespace
