// The small panels the main screen opens over itself, the promotion button
// and its badge's event, and the answers it gives an earlier Documents screen.

#include "MainScreenTest.h"

#include "FileListWPreview/DocumentsViewController.h"
#include "LikeViewController/LikeViewController.h"

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

using ImportPanelsTest = MainScreenTest;

TEST_F(ImportPanelsTest, ImportPanelFadesInAndItsCancelFadesItOut)
{
    auto c = showMainScreen();
    EXPECT_FALSE(driver.findByAccessibilityLabel("cancel import")) << "hidden until asked for";
    c->importButtonTouch();
    settle();
    ui::View* cancel = driver.findByAccessibilityLabel("cancel import");
    ASSERT_TRUE(cancel);
    ui::View* panel = cancel->superview();
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_EQ(c->view()->subviews().back().get(), panel) << "in front of the main view";
    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(panel->alpha(), 0);
}

TEST_F(ImportPanelsTest, LikePanelIsReleasedOnlyByItsOwnFinish)
{
    auto c = showMainScreen();
    const size_t mainViews = c->view()->subviews().size();
    c->likeButtonClick();
    settle();
    std::weak_ptr<LikeViewController> panel = c->likeViewController();
    ASSERT_FALSE(panel.expired());
    const ui::ViewRef panelView = panel.lock()->view();
    EXPECT_EQ(panelView->superview(), c->view().get());
    EXPECT_EQ(panelView->frame().maxX(), c->view()->bounds().maxX()) << "slid in over the main view";

    auto stranger = std::make_shared<LikeViewController>();
    c->likeViewControllerDidFinish(*stranger);
    EXPECT_EQ(c->likeViewController(), panel.lock());

    // Its Back slides it out, then it reports and is let go.
    panel.lock()->onBackTouched();
    settle();
    EXPECT_FALSE(c->likeViewController());
    EXPECT_TRUE(panel.expired());
    EXPECT_FALSE(panelView->superview());
    EXPECT_EQ(c->view()->subviews().size(), mainViews);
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
    auto c = showMainScreenWithPhoto(60, 40);
    ui::View* button = driver.findByAccessibilityLabel("promotion");
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver.tap(button));
    settle();
    // The client never finishes starting without its service, so its panel
    // is the request to connect.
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
