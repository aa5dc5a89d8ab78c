// The question at the eighth count of starts and returns.

#include "MainScreenTest.h"

#include "ShareManager/ShareTestNetwork.h"

#include "foundation/Settings.h"

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;
using share_test::TestNetwork;

constexpr const char* kPromptTitle = "Thank you for using Kestrova!";

class RatePromptTest : public MainScreenTest {
protected:
    // One start of the main screen, as after a restart.
    std::shared_ptr<KestrovaViewController> start()
    {
        driver.setRootViewController(nullptr);
        CustomPresetsManager::resetSharedForTesting();
        return showMainScreen();
    }
    // A loaded photo with one applied step (320 wide) saved for undo.
    void applyOneStep(KestrovaViewController& controller)
    {
        loadPhoto(controller, 300, 200);
        controller.setSelected_image(photo(320, 200));
        controller.undo_save_image(controller.selected_image());
    }
    bool promptShown() const { return driver.visibleAlert() && driver.visibleAlert()->title() == kPromptTitle; }
    TestNetwork network{TestNetwork::State::Online};
};

TEST_F(RatePromptTest, TheEighthStartAsksAndHoldsTheRestoreUntilTheAnswer)
{
    // A session with an applied step to restore.
    auto controller = showMainScreen();
    applyOneStep(*controller);
    for (int run = 2; run <= 7; ++run) {
        start();
        EXPECT_EQ(defaults().integerForKey(kNumRunsKey), run);
        EXPECT_FALSE(promptShown());
    }
    auto asked = start();
    ASSERT_TRUE(promptShown());
    EXPECT_EQ(defaults().integerForKey(kNumRunsKey), 8);
    EXPECT_FALSE(asked->selected_image()) << "nothing is restored under the question";
    ASSERT_TRUE(driver.pressAlertButton("Dismiss"));
    settle();
    ASSERT_TRUE(asked->selected_image());
    EXPECT_EQ(asked->selected_image()->pixelWidth(), 320);
    EXPECT_EQ(asked->cur_undo_img(), 1);

    start();
    EXPECT_FALSE(promptShown()) << "after Dismiss it never comes back";
    EXPECT_EQ(defaults().integerForKey(kNumRunsKey), 9);
}

TEST_F(RatePromptTest, OfflineTheQuestionWaitsAndNothingIsCounted)
{
    defaults().setInteger(7, kNumRunsKey);
    network.set(TestNetwork::State::Offline);
    showMainScreen();
    EXPECT_FALSE(promptShown());
    EXPECT_EQ(defaults().integerForKey(kNumRunsKey), 7);
    network.set(TestNetwork::State::Online);
    start();
    EXPECT_TRUE(promptShown());
}

TEST_F(RatePromptTest, RateOpensTheStorePageAndRemindMeLaterStartsAgain)
{
    testing_support::writeSettingsFile("store_page_url = kestrova-store://product/lumetra\n");
    std::vector<std::string> opened;
    ui::Application::sharedApplication().registerURLScheme("kestrova-store", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    defaults().setInteger(7, kNumRunsKey);
    showMainScreen();
    ASSERT_TRUE(driver.pressAlertButton("Rate Kestrova"));
    EXPECT_EQ(opened, std::vector<std::string>{"kestrova-store://product/lumetra"});
    ui::Application::sharedApplication().unregisterURLScheme("kestrova-store");

    defaults().setInteger(7, kNumRunsKey);
    start();
    ASSERT_TRUE(driver.pressAlertButton("Remind Me Later"));
    EXPECT_EQ(defaults().integerForKey(kNumRunsKey), 0);
}

TEST_F(RatePromptTest, TheDormantQuestionsActOnlyOnTheirOtherButton)
{
    using Alert = KestrovaViewController::DormantAlert;
    auto controller = showMainScreen();
    applyOneStep(*controller);
    controller->setSelected_image(photo(100, 100));  // shown, never saved
    auto ask = [&](Alert kind, const char* title) {
        auto alert = ui::AlertView::create(title, "", std::weak_ptr<ui::AlertViewDelegate>(controller), "No", {"Yes"});
        controller->setDormantAlert(kind, alert);
        alert->show();
        settle();
    };

    ask(Alert::RestoreState, "Restore?");
    ASSERT_TRUE(driver.pressAlertButton("No"));
    settle();
    EXPECT_EQ(controller->selected_image()->pixelWidth(), 100);

    ask(Alert::RestoreState, "Restore?");
    ASSERT_TRUE(driver.pressAlertButton("Yes"));
    settle();
    EXPECT_EQ(controller->selected_image()->pixelWidth(), 320) << "the current snapshot is back";
    EXPECT_EQ(controller->cur_undo_img(), 1);
    EXPECT_FALSE(snapshotExists(2)) << "without a snapshot of its own";

    ask(Alert::ExitToMenu, "Exit?");
    ASSERT_TRUE(driver.pressAlertButton("Yes"));
    settle();
    EXPECT_EQ(controller->start_view()->alpha(), 1);

    ask(Alert::Information, "Note");
    ASSERT_TRUE(driver.pressAlertButton("Yes"));
    settle();
    EXPECT_EQ(controller->selected_image()->pixelWidth(), 320);
    EXPECT_EQ(defaults().integerForKey(kNumRunsKey), 1) << "no answer counts as the rate prompt's";
}

}  // namespace
