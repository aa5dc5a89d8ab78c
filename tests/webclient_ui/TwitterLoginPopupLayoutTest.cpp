#include "TwitterPopupTestSupport.h"

#include "uikit/Keyboard.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using twitter_popup_test::TwitterPopupTest;

// The page's own behaviour, before any step has run.
class TwitterLoginPopupLayoutTest : public TwitterPopupTest {
protected:
    void SetUp() override
    {
        TwitterPopupTest::SetUp();
        showPopup();
    }
};

TEST_F(TwitterLoginPopupLayoutTest, TheKeyboardShortensTheScrollViewAndGivesItsHeightBack)
{
    const ui::Float full = popup->view()->bounds().size.height;
    const ui::Rect before = popup->scrollView()->frame();
    struct Step {
        std::string_view notification;
        ui::Float keyboardHeight;
        ui::Float expectedHeight;
    };
    const Step steps[] = {{ui::kKeyboardWillShowNotification, 300, full - 300},
                          {ui::kKeyboardWillHideNotification, 300, full}};
    for (const Step& step : steps) {
        fnd::Value::Dictionary info = {{std::string(ui::kKeyboardFrameEndUserInfoKey),
                                        ui::Keyboard::valueForRect(ui::Rect(0, 0, 768, step.keyboardHeight))},
                                       {std::string(ui::kKeyboardAnimationDurationUserInfoKey), 0.25}};
        const fnd::Notification notification(std::string(step.notification), static_cast<const void*>(nullptr),
                                             fnd::Value(info));
        EXPECT_FLOAT_EQ(TwitterLoginPopup::keyboardHeightFromNotification(notification), step.keyboardHeight);
        fnd::NotificationCenter::defaultCenter().post(notification);
        settle();
        const ui::Rect after = popup->scrollView()->frame();
        EXPECT_EQ(after.origin, before.origin) << step.notification;
        EXPECT_FLOAT_EQ(after.size.width, before.size.width) << step.notification;
        EXPECT_FLOAT_EQ(after.size.height, step.expectedHeight) << step.notification;
    }
}

TEST_F(TwitterLoginPopupLayoutTest, TurnsToPortraitOnlyAndFitsItsContentAfterATurn)
{
    const std::pair<ui::InterfaceOrientation, bool> answers[] = {{ui::InterfaceOrientation::Portrait, true},
                                                                 {ui::InterfaceOrientation::LandscapeLeft, false},
                                                                 {ui::InterfaceOrientation::LandscapeRight, false}};
    for (const auto& [orientation, turns] : answers)
        EXPECT_EQ(popup->shouldAutorotateToInterfaceOrientation(orientation), turns);

    popup->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight);
    const ui::Rect button = popup->signInButton()->frame();
    EXPECT_EQ(popup->scrollView()->contentSize(),
              ui::Size(popup->scrollView()->frame().size.width, button.origin.y + button.size.height + 16));
}

TEST_F(TwitterLoginPopupLayoutTest, ComingBackBeforeStepOneKeepsThePINPartOff)
{
    // A navigation delegate message for the popup's own page, as after a
    // return, with no request token yet.
    popup->navigationControllerDidShowViewController(*navigation, *popup, false);
    EXPECT_TRUE(popup->getPinButton()->isEnabled());
    EXPECT_FALSE(popup->pinField()->isEnabled());
    EXPECT_FALSE(popup->signInButton()->isEnabled());
}

}  // namespace
