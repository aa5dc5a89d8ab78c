// Handing the image to the postcard client: what the client is given, when
// it comes up, and what the caller hears.

#include "ShareScreenTest.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/PostcardFakeService.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCPhotoManager.h"

#include "uikit/Button.h"
#include "uikit/Device.h"
#include "uikit/NavigationBar.h"
#include "uikit/Window.h"

#include <optional>
#include <vector>

namespace {

using share_test::ShareScreenTest;

const std::string kKey = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

class PostcardTest : public ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        // Off the pad the client is the presenter's modal screen (on the pad,
        // a card: PostcardCardTest).
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
        testing_support::writeSettingsFile(testing_support::PostcardFakeService::settingsWithoutService(kKey));
    }
    void TearDown() override
    {
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        if (secondWindow)
            ui::Application::sharedApplication().removeWindow(secondWindow.get());
        ShareScreenTest::TearDown();
    }
    VTShareManager::CompletionBlock record()
    {
        return [this](VTShareManager&, bool ok) { results.push_back(ok); };
    }
    std::shared_ptr<PCPostcardController> shownPostcard() const
    {
        return std::dynamic_pointer_cast<PCPostcardController>(root->modalViewController());
    }
    void touchCancel(PCPostcardController& postcard)
    {
        auto& item = *postcard.topViewController()->navigationItem().leftBarButtonItem();
        static_cast<ui::Button&>(*item.customView()).sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }

    std::vector<bool> results;
    std::shared_ptr<ui::Window> secondWindow;
};

TEST_F(PostcardTest, WithOneWindowTheClientGetsTheImageAndKeyAndComesUpAtOnce)
{
    const auto image = picture(640, 480);
    testing_support::LogCapture log;
    manager->shareImageWithPostcard(image, record());
    auto postcard = shownPostcard();
    ASSERT_TRUE(postcard);
    EXPECT_EQ(postcard->photoManager()->firstOriginalAsset(), image);
    EXPECT_EQ(postcard->photoManager()->productType(), PCProductTypePostcard);
    EXPECT_EQ(postcard->configManager()->applicationKey(), kKey);
    EXPECT_EQ(postcard->postcardDelegate(), manager);
    EXPECT_TRUE(manager->shareWithSencerelyCompletionBlock());
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(log.contains(kKey)) << "the key is a secret";
}

TEST_F(PostcardTest, WithTwoWindowsAClearCoverWaitsOneSecondForTheClient)
{
    secondWindow = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 480));
    ui::Application::sharedApplication().addWindow(secondWindow);
    const size_t before = root->view()->subviews().size();
    manager->shareImageWithPostcard(picture(640, 480), record());

    ASSERT_EQ(root->view()->subviews().size(), before + 1);
    const auto& cover = *root->view()->subviews().back();
    EXPECT_EQ(cover.frame(), root->view()->bounds());
    EXPECT_EQ(cover.backgroundColor(), ui::Color::clear());
    EXPECT_EQ(cover.autoresizingMask(), unsigned(ui::FlexibleWidth | ui::FlexibleHeight));
    EXPECT_FALSE(shownPostcard());

    driver.advance(0.9);
    EXPECT_FALSE(shownPostcard());
    driver.advance(0.2);
    EXPECT_TRUE(shownPostcard());
    EXPECT_EQ(root->view()->subviews().size(), before) << "the cover is gone";
}

TEST_F(PostcardTest, FinishingSaysYesCancellingNoAndEitherDismissesAndForgetsTheBlock)
{
    manager->shareImageWithPostcard(picture(640, 480), record());
    settle();
    auto postcard = shownPostcard();
    ASSERT_TRUE(postcard);
    manager->postcardControllerDidFinish(*postcard);
    settle();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(shownPostcard());
    EXPECT_FALSE(manager->shareWithSencerelyCompletionBlock());

    results.clear();
    manager->shareImageWithPostcard(picture(640, 480), record());
    settle();
    postcard = shownPostcard();
    ASSERT_TRUE(postcard);
    touchCancel(*postcard);
    settle();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(shownPostcard());
    EXPECT_FALSE(manager->shareWithSencerelyCompletionBlock());
}

TEST_F(PostcardTest, WithoutItsSettingsNothingComesUpTheUserIsToldAndTheCallerHearsNo)
{
    testing_support::writeSettingsFile("");
    manager->shareImageWithPostcard(picture(640, 480), record());
    settle();
    EXPECT_FALSE(root->modalViewController());
    EXPECT_TRUE(PCModalManager::sharedManager()._modalViewPairs().empty());
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(manager->shareWithSencerelyCompletionBlock());
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Postcard is not set up");
}

TEST_F(PostcardTest, TheKeyTheSettingsHoldIsHandedOnAsItIs)
{
    testing_support::writeSettingsFile(testing_support::PostcardFakeService::settingsWithoutService("not-a-key"));
    manager->shareImageWithPostcard(picture(640, 480), record());
    settle();
    auto postcard = shownPostcard();
    ASSERT_TRUE(postcard);
    EXPECT_EQ(postcard->configManager()->applicationKey(), "not-a-key");
    touchCancel(*postcard);
    settle();
    EXPECT_EQ(results, std::vector<bool>{false});
}

// Once a postcard screen has used the card manager, it shows every postcard
// as a card of its own, not as a modal screen of the presenter; the share
// manager's dismissal must still reach it.
class PostcardCardTest : public PostcardTest {
protected:
    void SetUp() override
    {
        PostcardTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PCModalManager::sharedManager().resetForTesting();
    }
    void TearDown() override
    {
        PCModalManager::sharedManager().resetForTesting();
        PostcardTest::TearDown();
    }
    static const std::vector<std::shared_ptr<PCModalViewControllerPair>>& cards()
    {
        return PCModalManager::sharedManager()._modalViewPairs();
    }
};

TEST_F(PostcardCardTest, FinishingOrCancellingClosesTheCard)
{
    for (bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finish" : "cancel");
        results.clear();
        manager->shareImageWithPostcard(picture(640, 480), record());
        settle();
        ASSERT_EQ(cards().size(), 1u);
        EXPECT_FALSE(shownPostcard()) << "a card, not a modal screen";
        auto postcard = std::dynamic_pointer_cast<PCPostcardController>(cards()[0]->presentedViewController);
        ASSERT_TRUE(postcard);
        if (finish)
            manager->postcardControllerDidFinish(*postcard);
        else
            manager->postcardControllerDidCancel(*postcard);
        settle();
        EXPECT_EQ(results, std::vector<bool>{finish});
        EXPECT_TRUE(cards().empty()) << "the card is still up";
    }
}

}  // namespace
