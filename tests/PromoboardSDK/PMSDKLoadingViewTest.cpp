#include "PromoboardSDK/views/PMSDKLoadingView.h"

#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

namespace {

TEST(PMSDKLoadingView, ShowsTheBoxTextAndSpinnerInTheMiddle)
{
    ui::HeadlessDriver driver;
    auto loading = std::make_shared<PMSDKLoadingView>(ui::Rect(0, 0, 320, 480));
    driver.window().addSubview(loading);
    driver.render();
    EXPECT_EQ(loading->boxFrame(), ui::Rect(48, 195, 224, 90));
    EXPECT_EQ(loading->lblLoading()->frame(), ui::Rect(53, 205, 214, 25));
    EXPECT_EQ(loading->spinner()->frame(), ui::Rect(140, 235, 40, 40));
    EXPECT_EQ(loading->lblLoading()->text(), "Loading...");
    EXPECT_EQ(loading->lblLoading()->font(), ui::Font::named("Helvetica", 20));
    EXPECT_EQ(loading->lblLoading()->textColor(), ui::Color::white());
    EXPECT_EQ(loading->lblLoading()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_TRUE(loading->spinner()->isAnimating());
    EXPECT_EQ(loading->spinner()->style(), ui::ActivityIndicatorViewStyle::WhiteLarge);

    // A half-grey veil at half strength over the black window outside the box, near-black inside it.
    EXPECT_EQ(driver.pixelAt(ui::Point{10, 10}), 0xff404040u);
    EXPECT_EQ(driver.pixelAt(ui::Point{60, 280}), 0xff060606u);
    // The box's corners are rounded.
    EXPECT_EQ(driver.pixelAt(ui::Point{48.5f, 195.5f}), 0xff404040u);
}

TEST(PMSDKLoadingView, FollowsTheDevicesTurnsWhileObserving)
{
    ui::HeadlessDriver driver;
    EXPECT_EQ(ui::Application::sharedApplication().statusBarOrientationAnimationDuration(), 0.3);
    ui::Device& device = ui::Device::currentDevice();
    device.beginGeneratingDeviceOrientationNotifications();
    auto loading = std::make_shared<PMSDKLoadingView>(ui::Rect(10, 20, 320, 480));
    driver.window().addSubview(loading);

    device.setOrientation(ui::DeviceOrientation::Portrait);
    EXPECT_EQ(loading->frame(), ui::Rect(10, 20, 320, 480));

    loading->addObservers();
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
    driver.advance(0.3);
    driver.finishAnimations();
    // Upright in every orientation: no swap, no turn.
    EXPECT_EQ(loading->frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_EQ(loading->center(), (ui::Point{160, 240}));
    EXPECT_EQ(loading->transform(), ui::AffineTransform::identity());

    loading->removeObservers();
    loading->setFrame(ui::Rect(5, 5, 320, 480));
    device.setOrientation(ui::DeviceOrientation::LandscapeRight);
    driver.finishAnimations();
    EXPECT_EQ(loading->frame(), ui::Rect(5, 5, 320, 480));
    device.endGeneratingDeviceOrientationNotifications();
}

}  // namespace
