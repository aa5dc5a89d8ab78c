#include "PromoPanelTestSupport.h"

#include "uikit/Screen.h"
#include "uikit/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using promo_test::runUntil;

namespace {

class PMPromoBoardNotificationViewTest : public promo_test::PromoPanelTest {
protected:
    // Holds the notifications answer, and starts a load that waits for it.
    void startHeldLoad()
    {
        service->script(promo_test::kNotificationsPath, 200,
                        PMStringUtils::getJSONstringFromObject(
                            fnd::Value::dictionary({{"notifications", fnd::Value::array({notification(1, 2)})}})),
                        "held");
        fnd::DispatchQueue::global()->async(
            [] { PMPromoBoardNotificationTableDelegate::loadNotificationsWithForceRefresh(true, false); });
        ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer() && store()->isRefreshing(); }));
    }
    void endHeldLoad()
    {
        service->releaseHeldAnswers();
        ASSERT_TRUE(runUntil([] { return !store()->isRefreshing(); }));
        drainMainQueue();
    }
    bool inWindow() { return panel && panel->window() == &driver.window(); }
};

TEST_F(PMPromoBoardNotificationViewTest, DefaultStyleLaysOutItsViewsFromTheFrame)
{
    panel = Panel::initWithFrame(ui::Rect(0, 0, 1010, 510));
    const auto frameOf = [&](int tag) { return panel->viewWithTag(tag)->frame(); };
    EXPECT_EQ(frameOf(Panel::kHeaderTag), ui::Rect(40, 20, 929, 20));
    EXPECT_EQ(frameOf(Panel::kMainViewTag), ui::Rect(40, 40, 929, 433));
    EXPECT_EQ(panel->_table()->frame(), ui::Rect(0, 0, 929, 393));
    EXPECT_EQ(panel->noNotifsLabel()->frame(), ui::Rect(0, 0, 929, 393));
    EXPECT_EQ(panel->loadingSpinner()->frame(), ui::Rect(444, 176, 40, 40));
    EXPECT_EQ(panel->tableFooterView()->frame(), ui::Rect(0, 393, 929, 40));
    EXPECT_EQ(frameOf(Panel::kPoweredByTag), ui::Rect(40, 473, 929, 16));
    EXPECT_EQ(Panel::plateRect(frameOf(Panel::kHeaderTag), frameOf(Panel::kMainViewTag)), ui::Rect(32, 16, 945, 477));

    const auto& closeButton = *panel->tableHeaderView()->closeButton();
    const ui::Rect close = closeButton.convertRectToView(closeButton.bounds(), panel.get());
    EXPECT_EQ(frameOf(Panel::kCloseTargetTag),
              ui::Rect(close.origin.x - 20, close.origin.y + 5, close.width() + 45, close.height() + 25));
    // Bottom to top: header, body, strip, the enlarged close target; in the
    // body the table, spinner, empty text, footer and web view.
    const auto& parts = panel->subviews();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0]->tag(), Panel::kHeaderTag);
    EXPECT_EQ(parts[3]->tag(), Panel::kCloseTargetTag);
    const auto& body = panel->_mainView()->subviews();
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body[0], panel->_table());
    EXPECT_EQ(body[4].get(), panel->webview().get());
    EXPECT_TRUE(panel->webview()->isHidden());
    // Built invisible, fading in.
    EXPECT_EQ(panel->alpha(), 1.0f);
    EXPECT_EQ(panel->layer().presentation().opacity, 0.0f);
}

TEST_F(PMPromoBoardNotificationViewTest, PlacementFollowsTheOrientationAndTheIdiom)
{
    struct Case {
        ui::Rect applicationFrame;
        int orientation;
        bool pad;
        ui::Size size;
        ui::Point center;
    };
    const ui::Rect padPortrait(0, 20, 768, 1004), thisScreen = ui::Screen::mainScreen().applicationFrame();
    for (const Case& c : std::vector<Case>{
             {padPortrait, 1, true, {460, 602}, {384, 522}},
             {padPortrait, 2, true, {460, 602}, {384, 522}},
             {padPortrait, 3, true, {602, 460}, {384, 522}},
             {padPortrait, 4, true, {602, 460}, {384, 522}},
             {ui::Rect(0, 20, 320, 460), 1, false, {320, 460}, {160, 250}},
             {thisScreen, 1, true, {614, 460}, {512, 384}},
         }) {
        SCOPED_TRACE(c.orientation);
        const auto placement = Panel::placementForOrientation(c.applicationFrame, c.orientation, c.pad);
        EXPECT_EQ(placement.size, c.size);
        EXPECT_EQ(placement.center, c.center);
    }
    const auto angle = [](int orientation) {
        const ui::AffineTransform t = Panel::transformForOrientation(orientation);
        return std::atan2(t.b, t.a);
    };
    EXPECT_NEAR(angle(1), 0, 1e-5);
    EXPECT_NEAR(std::abs(angle(2)), std::numbers::pi, 1e-5);
    EXPECT_NEAR(angle(3), std::numbers::pi / 2, 1e-5);
    EXPECT_NEAR(angle(4), -std::numbers::pi / 2, 1e-5);

    // On this screen the window stays upright: the shown panel is untransformed.
    openPanel();
    EXPECT_EQ(panel->frame(), ui::Rect(205, 154, 614, 460));
    EXPECT_EQ(panel->transform(), ui::AffineTransform::identity());
    EXPECT_FALSE(panel->shouldRotateToOrientation(Panel::statusBarOrientation()));
}

TEST_F(PMPromoBoardNotificationViewTest, OfflineOpeningShowsTheAlertAndNoPanel)
{
    table->setTable(promo_test::offlineTable());
    ASSERT_TRUE(runUntil([] { return !PMSDKWebService::isConnected(); }));
    openPanel();
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->title(), "Error");
    EXPECT_EQ(driver.visibleAlert()->message(), "Please connect to the internet.");
    EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "Close");
    EXPECT_FALSE(inWindow());
    EXPECT_FALSE(PMSDKConfig::sharedInstance().isDisplayed());
    EXPECT_FALSE(contains(eventCodes(), PMPBEventTracker::kPanelShown));
}

TEST_F(PMPromoBoardNotificationViewTest, OpeningLaysThePanelOverTheWindowAndAnnouncesIt)
{
    setList({record(1), record(2)});
    Heard heard;
    heard.listen({Panel::kLoadedNotification, PMPromoBoardNotificationTableDelegate::kMarkAsReadCheckNotification});
    openPanel();
    ASSERT_TRUE(inWindow());
    const auto& top = driver.window().subviews();
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top.back(), panel);
    EXPECT_EQ(top[top.size() - 2], panel->backgroundView());
    EXPECT_EQ(panel->backgroundView()->backgroundColor(), ui::Color::black().withAlpha(0.2f));
    EXPECT_TRUE(PMSDKConfig::sharedInstance().isDisplayed());
    EXPECT_EQ(
        heard.names,
        (std::vector<std::string>{std::string(Panel::kLoadedNotification),
                                  std::string(PMPromoBoardNotificationTableDelegate::kMarkAsReadCheckNotification)}));
    EXPECT_TRUE(awaitEvents({PMPBEventTracker::kPanelShown}));
    EXPECT_TRUE(panel->noNotifsLabel()->isHidden());
    EXPECT_FALSE(panel->tableFooterView()->clearButton()->isHidden());
    EXPECT_TRUE(panel->tableFooterView()->clearButton()->isEnabled());
}

TEST_F(PMPromoBoardNotificationViewTest, AnEmptyStoreShowsItsTextAndNoClearButton)
{
    openPanel();
    EXPECT_TRUE(panel->tableFooterView()->clearButton()->isHidden());
    EXPECT_FALSE(panel->tableFooterView()->clearButton()->isEnabled());
    EXPECT_FALSE(panel->noNotifsLabel()->isHidden());
    EXPECT_EQ(panel->noNotifsLabel()->text(), "You have no new notifications");
}

TEST_F(PMPromoBoardNotificationViewTest, OpeningDuringARefreshWaitsWithTheSpinner)
{
    setList({record(1)});
    // The refresh ends before the first check (0.3 s), or between two later ones (every 0.4 s).
    for (const double endsAfter : {0.0, 0.3}) {
        SCOPED_TRACE(endsAfter);
        startHeldLoad();
        openPanel();
        const auto& clear = *panel->tableFooterView()->clearButton();
        EXPECT_TRUE(panel->loadingSpinner()->isAnimating());
        EXPECT_TRUE(panel->_table()->isHidden());
        EXPECT_TRUE(clear.isHidden());
        EXPECT_FALSE(clear.isEnabled());
        driver.advance(endsAfter);
        EXPECT_TRUE(panel->_table()->isHidden());
        endHeldLoad();
        const double nextCheck = endsAfter == 0 ? 0.3 : 0.4;
        driver.advance(nextCheck - 0.01);
        EXPECT_TRUE(panel->_table()->isHidden());
        driver.advance(0.01);
        EXPECT_FALSE(panel->_table()->isHidden());
        EXPECT_FALSE(panel->loadingSpinner()->isAnimating());
        EXPECT_FALSE(clear.isHidden());
        panel->removeNotificationWindowObjects();
        service->unscript(promo_test::kNotificationsPath);
    }
}

TEST_F(PMPromoBoardNotificationViewTest, AFailedLoadWithThePanelOpenSaysSo)
{
    openPanel();
    service->script(promo_test::kNotificationsPath, 200, "", "closed");
    loadAndWait();
    drainMainQueue();
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->title(), "Error");
    EXPECT_EQ(driver.visibleAlert()->message(), "We were unable to fetch new notifications. Please try again later.");
    EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "OK");
}

TEST_F(PMPromoBoardNotificationViewTest, EveryWayOfClosingFadesOutAndRemovesThePanel)
{
    enum class Way { CloseButton, EnlargedTarget, CloseRequest };
    for (const Way way : {Way::CloseButton, Way::EnlargedTarget, Way::CloseRequest}) {
        SCOPED_TRACE(static_cast<int>(way));
        setList({record(1)});
        openPanel();
        driver.finishAnimations();
        Heard heard;
        heard.listen({Panel::kUnloadedNotification});
        const size_t uploadsBefore = service->requestsTo(promo_test::kEventsPath).size();
        switch (way) {
        case Way::CloseButton: ASSERT_TRUE(driver.tap(panel->tableHeaderView()->closeButton().get())); break;
        case Way::EnlargedTarget: {
            // A corner of the target that the close button does not cover.
            const ui::View& target = *panel->fakeBiggerCloseButton();
            driver.tap(target.convertPointToView(ui::Point(2, target.bounds().height() - 2), nullptr));
            break;
        }
        case Way::CloseRequest:
            fnd::NotificationCenter::defaultCenter().post(
                fnd::Notification(std::string(PMPromoBoardSDK::kCloseSDKNotification)));
            break;
        }
        driver.advance(Panel::kFadeDuration - 0.05);
        EXPECT_TRUE(inWindow());
        EXPECT_LT(panel->layer().presentation().opacity, 1.0f);
        driver.advance(0.1);
        EXPECT_FALSE(inWindow());
        EXPECT_EQ(panel->backgroundView()->superview(), nullptr);
        EXPECT_FALSE(PMSDKConfig::sharedInstance().isDisplayed());
        EXPECT_EQ(heard.names.size(), 1u);
        ASSERT_TRUE(runUntil([&] {
            return service->requestsTo(promo_test::kEventsPath).size() > uploadsBefore &&
                !PMPBEventTracker::sharedInstance()->isUploading();
        }));
        EXPECT_TRUE(contains(uploadedCodes(uploadsBefore), PMPBEventTracker::kPanelClosed));
        panel->removeObservers();
    }
}

}  // namespace
