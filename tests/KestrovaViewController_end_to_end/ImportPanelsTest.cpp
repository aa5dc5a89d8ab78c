// The small panels the main screen opens over itself, the promotion button
// and its badge's event, and the answers it gives an earlier Documents screen.

#include "MainScreenTest.h"

#include "FileListWPreview/DocumentsViewController.h"
#include "LikeViewController/LikeViewController.h"

#include "foundation/Date.h"

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

using ImportPanelsTest = MainScreenTest;

TEST_F(ImportPanelsTest, ImportPanelFadesInAndItsCancelFadesItOut)
{
    auto c = showMainScreenWithPhoto(60, 40);
    EXPECT_FALSE(driver.findByAccessibilityLabel("cancel import")) << "hidden until asked for";
    ASSERT_TRUE(tapTitled("Open"));
    ui::View* cancel = driver.findByAccessibilityLabel("cancel import");
    ASSERT_TRUE(cancel);
    ui::View* panel = cancel->superview();
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_EQ(c->view()->subviews().back().get(), panel) << "in front of the main view";
    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(panel->alpha(), 0);
}

TEST_F(ImportPanelsTest, RecommendOpensAFreshLikePanelEachTimeReleasedOnlyByItsOwnFinish)
{
    // An earlier launch, so that the start screen fades the button in.
    defaults().setDouble(fnd::Date::now().timeIntervalSinceReferenceDate() - 60, kFirstLoadingAppKey);
    auto c = showMainScreen();
    c->setCountOfLaunchesApp(2);
    c->validateRecommendAndWanstMore();
    settle();
    const size_t mainViews = c->view()->subviews().size();

    std::weak_ptr<LikeViewController> earlier;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ui::View* recommend = driver.findByTitle("Recommend");
        ASSERT_TRUE(recommend);
        ASSERT_TRUE(driver.tap(recommend));
        std::weak_ptr<LikeViewController> panel = c->likeViewController();
        ASSERT_FALSE(panel.expired());
        EXPECT_TRUE(earlier.expired()) << "the panel closed before is gone, this one is new";
        const ui::ViewRef panelView = panel.lock()->view();
        EXPECT_EQ(panelView->superview(), c->view().get());
        const ui::View& body = *panel.lock()->movebleView();
        const auto start = body.layer().presentation();
        EXPECT_EQ(start.position.y + start.bounds.size.height / 2, 0) << "its body starts just above the screen";
        settle();
        EXPECT_EQ(body.frame().origin.y, 0);

        auto stranger = std::make_shared<LikeViewController>();
        c->likeViewControllerDidFinish(*stranger);
        EXPECT_EQ(c->likeViewController(), panel.lock());

        // Its Back slides it out, then it reports and is let go.
        ASSERT_TRUE(tapTitled("Back"));
        EXPECT_FALSE(c->likeViewController());
        EXPECT_TRUE(panel.expired());
        EXPECT_FALSE(panelView->superview());
        EXPECT_EQ(c->view()->subviews().size(), mainViews);
        earlier = panel;
    }
}

TEST_F(ImportPanelsTest, PromotionCounterEventRenewsTheBadge)
{
    auto c = showMainScreen();
    setPendingPromotions(3);
    c->updateNotificationsCounterEventReceived();
    ASSERT_TRUE(c->promoBoardBadge());
    EXPECT_EQ(c->promoBoardBadge()->badgeText(), "3");
    setPendingPromotions(0);
    c->updateNotificationsCounterEventReceived();
    EXPECT_FALSE(c->promoBoardBadge());
}

TEST_F(ImportPanelsTest, PromotionButtonAsksTheClientForItsPanel)
{
    testing_support::writeSettingsFile("promotion_api_key = key\npromotion_service_url = http://127.0.0.1:9/\n");
    auto c = showMainScreenWithPhoto(60, 40);
    ui::View* button = driver.findByAccessibilityLabel("promotion");
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver.tap(button));
    settle();
    // The client was not started (there was no launch), and its request
    // layer, made by this tap, has not read the network yet: its panel is
    // the request to connect.
    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "Please connect to the internet.");
    EXPECT_TRUE(driver.pressAlertButton("Close"));
    EXPECT_FALSE(driver.visibleAlert());
}

TEST_F(ImportPanelsTest, EarlierDocumentsScreenStillGetsItsAnswers)
{
    defaults().setBool(false, OptionsViewControllerShowSqareCropKey);
    auto c = showMainScreen();
    auto documents = std::make_shared<DocumentsViewController>();
    c->presentModalViewController(documents, false);
    settle();

    c->startProgressForController(*documents);
    EXPECT_EQ(c->waiting_view_()->superview(), documents->view().get());
    c->documentsViewControllerDidFinish(*documents);
    settle();
    EXPECT_FALSE(c->modalViewController());

    c->chooseImage(photo(24, 16), *documents);
    settle();
    ASSERT_TRUE(c->selected_image());
    EXPECT_EQ(c->selected_image()->size(), gfx::Size(24, 16));
}

}  // namespace
