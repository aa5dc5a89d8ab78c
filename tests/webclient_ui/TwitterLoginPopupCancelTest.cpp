#include "TwitterPopupTestSupport.h"

#include <gtest/gtest.h>

namespace {

using twitter_popup_test::TwitterPopupTest;

// Makes no web view: this suite also runs under the address sanitizer.
class TwitterLoginPopupCancelTest : public TwitterPopupTest {};

TEST_F(TwitterLoginPopupCancelTest, ALateReplyReachesNoPopupAndNoDelegate)
{
    showPopup();
    // The owner lets the popup go as soon as it hears Cancel.
    delegates->onMessage = [&](const std::string& message) {
        if (message == "didCancel")
            driver.setRootViewController(std::make_shared<ui::ViewController>());
    };
    service->holdReplies();
    driver.tap(popup->getPinButton());
    ASSERT_TRUE(waitFor([&] { return service->isHoldingAReply(); })) << service->log();

    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegates->messages, (std::vector<std::string>{"tokenRequestDidStart", "didCancel"}));
    std::weak_ptr<TwitterLoginPopup> gone = popup;
    popup.reset();
    navigation.reset();
    EXPECT_TRUE(gone.expired()) << "the popup is released";
    EXPECT_FALSE(oAuth->delegate());

    service->releaseReplies();
    ASSERT_TRUE(waitFor([&] { return oAuth->oauth_token() == testing_support::TwitterFakeService::kRequestToken; }))
        << service->log();
    driver.runUntilIdle();
    EXPECT_EQ(delegates->messages, (std::vector<std::string>{"tokenRequestDidStart", "didCancel"}));
}

}  // namespace
