#include "FCDialogTestSupport.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Button.h"
#include "uikit/Device.h"
#include "uikit/Keyboard.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fc_dialog_test::FCDialogScreenTest;

class FCDialogLayoutTest : public FCDialogScreenTest {
protected:
    void TearDown() override { ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft); }

    float shownScale() const { return dialog->layer().presentation(driver.now()).transform.a; }
    static void post(std::string_view name) { fnd::NotificationCenter::defaultCenter().post(std::string(name)); }
    static void turnDevice(ui::DeviceOrientation orientation)
    {
        ui::Device::currentDevice().setOrientation(orientation);
        post(ui::kDeviceOrientationDidChangeNotification);
    }
    // A fresh dialog on its way in: the bounce not yet run.
    void showAnew()
    {
        dialog = std::make_shared<FCLoginDialog>("https://127.0.0.1:9/dialog/oauth", FCDialog::Params{}, session);
        dialog->sizeToFitOrientation(false);
        dialog->showWebView();
    }
};

TEST_F(FCDialogLayoutTest, TheDialogIsCentredUprightOnTheWindow)
{
    EXPECT_FLOAT_EQ(dialog->bounds().size.width, 614.4f);
    EXPECT_FLOAT_EQ(dialog->bounds().size.height, 460.8f);
    EXPECT_FLOAT_EQ(dialog->center().x, 512);
    EXPECT_FLOAT_EQ(dialog->center().y, 384);
    EXPECT_EQ(dialog->transform(), ui::AffineTransform::identity());
    const ui::Rect web = dialog->webView().frame();
    EXPECT_FLOAT_EQ(web.origin.x, 11);
    EXPECT_FLOAT_EQ(web.origin.y, 11);
    EXPECT_FLOAT_EQ(web.size.width, 614.4f - 22);
    EXPECT_FLOAT_EQ(web.size.height, 460.8f - 21);
    EXPECT_EQ(dialog->closeButton().frame(), ui::Rect(2, 2, 29, 29));
    EXPECT_TRUE(dialog->closeButton().showsTouchWhenHighlighted());
    EXPECT_FLOAT_EQ(dialog->spinner().center().x, dialog->webView().center().x);
    EXPECT_FLOAT_EQ(dialog->spinner().center().y, dialog->webView().center().y);
    EXPECT_EQ(dialog->orientation(), ui::InterfaceOrientation::LandscapeRight);
    // The window holds the dialog through a background view that covers it.
    ASSERT_NE(dialog->modalBackgroundView(), nullptr);
    EXPECT_EQ(dialog->modalBackgroundView()->frame(), driver.window().frame());
}

TEST_F(FCDialogLayoutTest, BouncesInThenHearsRotationAndTheKeyboard)
{
    dialog->dismiss(false);
    showAnew();
    EXPECT_NEAR(shownScale(), 0.001f, 1e-4);
    driver.advance(0.2);
    EXPECT_NEAR(shownScale(), 1.1f, 1e-3);
    driver.advance(0.15);
    EXPECT_NEAR(shownScale(), 0.9f, 1e-3);
    turnDevice(ui::DeviceOrientation::LandscapeRight);
    EXPECT_EQ(dialog->orientation(), ui::InterfaceOrientation::LandscapeRight) << "turned before the bounce ended";
    post(ui::kKeyboardWillShowNotification);
    EXPECT_FALSE(dialog->showingKeyboard()) << "heard before the bounce ended";
    driver.advance(0.15);
    EXPECT_NEAR(shownScale(), 1.0f, 1e-3);
    turnDevice(ui::DeviceOrientation::LandscapeRight);
    EXPECT_EQ(dialog->orientation(), ui::InterfaceOrientation::LandscapeLeft);
    post(ui::kKeyboardWillShowNotification);
    EXPECT_TRUE(dialog->showingKeyboard());
}

TEST_F(FCDialogLayoutTest, ARotationWaitsUntilTheKeyboardHides)
{
    post(ui::kKeyboardWillShowNotification);
    turnDevice(ui::DeviceOrientation::LandscapeRight);
    EXPECT_EQ(dialog->orientation(), ui::InterfaceOrientation::LandscapeRight);
    post(ui::kKeyboardWillHideNotification);
    turnDevice(ui::DeviceOrientation::LandscapeRight);
    EXPECT_EQ(dialog->orientation(), ui::InterfaceOrientation::LandscapeLeft);
    // Portrait is not a side this window shows.
    turnDevice(ui::DeviceOrientation::Portrait);
    EXPECT_EQ(dialog->orientation(), ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(dialog->transform(), ui::AffineTransform::identity());
}

TEST_F(FCDialogLayoutTest, DismissalFadesThenRemovesEverything)
{
    dialog->dismiss(true);
    driver.advance(0.15);
    EXPECT_NEAR(dialog->layer().presentation(driver.now()).opacity, 0.5f, 0.05f);
    EXPECT_NE(dialog->window(), nullptr);
    driver.advance(0.15);
    driver.runUntilIdle();
    EXPECT_EQ(dialog->window(), nullptr);
    EXPECT_EQ(dialog->modalBackgroundView(), nullptr);
    post(ui::kKeyboardWillShowNotification);
    EXPECT_FALSE(dialog->showingKeyboard()) << "an observer outlived the dialog";
}

TEST_F(FCDialogLayoutTest, AnInvisibleDialogAppearsJustAfterItsPageLoads)
{
    auto hidden = std::make_shared<FCDialog>("https://127.0.0.1:9/dialog/feed", FCDialog::Params{}, true, nullptr,
                                             std::weak_ptr<FCDialogDelegate>());
    hidden->sizeToFitOrientation(false);
    hidden->webViewDidFinishLoad(hidden->webView());
    driver.advance(0.04);
    EXPECT_EQ(hidden->window(), nullptr);
    driver.advance(0.02);
    EXPECT_NE(hidden->window(), nullptr);

    // Dismissed before its time, it never appears.
    auto gone = std::make_shared<FCDialog>("https://127.0.0.1:9/dialog/feed", FCDialog::Params{}, true, nullptr,
                                           std::weak_ptr<FCDialogDelegate>());
    gone->webViewDidFinishLoad(gone->webView());
    gone->dismiss(false);
    driver.advance(0.1);
    EXPECT_EQ(gone->window(), nullptr);
}

}  // namespace
