// A notification whose page opens in the panel is read once the page shows:
// one the user never saw (the service down, the page closed before it came)
// stays unread, its badge and its read event unchanged.

#include "PromoPanelTestSupport.h"

#include "PromoboardSDK/views/PMSDKNotificationCell.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using promo_test::runUntil;

namespace {

using Store = PMPromoBoardNotificationTableDelegate;

class PMNotificationPageReadTest : public promo_test::PromoPanelTest {
protected:
    void SetUp() override
    {
        PromoPanelTest::SetUp();
        setList({record(1, {{"url", url("page/200")}}), record(2, {{"url", url("page/200")}})});
        openPanel();
        driver.finishAnimations();
        panel->layoutIfNeeded();
    }
    std::shared_ptr<PMSDKNotificationCell> cellOf(int row) const
    {
        return std::dynamic_pointer_cast<PMSDKNotificationCell>(
            panel->_table()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
    static bool isRead(int identifier)
    {
        for (const auto& entry : store()->notifications())
            if (entry->notificationID == identifier)
                return entry->isRead();
        return false;
    }
    // The read events (1) recorded for the notification, uploaded or waiting.
    std::vector<std::pair<int, int>> events() const
    {
        std::vector<std::pair<int, int>> found;
        const auto add = [&](const fnd::Value::Array& records) {
            for (const fnd::Value& entry : records)
                found.emplace_back(entry["e"].intValue(), entry["id"].intValue());
        };
        for (const auto& upload : service->requestsTo(promo_test::kEventsPath)) {
            const std::string& text = upload.form.at("events");
            const auto value =
                PMJSONDeserializer::deserializer().deserializeAsArray(fnd::Data(text.begin(), text.end()));
            if (value && value->isArray())
                add(value->arrayValue());
        }
        add(pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{}));
        add(pm_store::readArray(PMPBEventTracker::kSessionDataTempFile).value_or(fnd::Value::Array{}));
        return found;
    }
    long readEvents(int identifier) const
    {
        const auto all = events();
        return std::count(all.begin(), all.end(), std::pair<int, int>(PMPBEventTracker::kOpened, identifier));
    }
    // Taps the row and waits until its page has shown or failed.
    void tapAndWaitForThePage(int row)
    {
        const int closesBefore = closes;
        ASSERT_TRUE(driver.tap(cellOf(row).get()));
        ASSERT_TRUE(panel->webViewOpen());
        // The load starts on the main queue's next turn.
        drainMainQueue();
        ASSERT_TRUE(runUntil(
            [&] { return closes > closesBefore || (view->currentRequest() && !view->webviewSpinner()->isAnimating()); },
            30));
        drainMainQueue();
        drainGlobalQueue();
    }
};

TEST_F(PMNotificationPageReadTest, APageThatShowsMarksItsNotificationReadAndOneThatFailsLeavesItUnread)
{
    ASSERT_EQ(PMPromoBoardSDK::numberOfPendingNotifications(), 2);

    // The service up: the second row's page shows, and it is read.
    tapAndWaitForThePage(1);
    EXPECT_EQ(closes, 0) << "the page showed";
    EXPECT_TRUE(isRead(2));
    EXPECT_TRUE(cellOf(1)->isRead());
    EXPECT_EQ(PMPromoBoardSDK::numberOfPendingNotifications(), 1);
    EXPECT_TRUE(runUntil([&] { return readEvents(2) == 1; }));
    ASSERT_TRUE(driver.tap(panel->tableFooterView()->backButton().get()));
    driver.finishAnimations();
    ASSERT_FALSE(panel->webViewOpen());

    // The service stopped: the first row's page cannot come. The user is
    // told, and the notification stays as it was.
    service->stop();
    testing_support::LogCapture log;
    tapAndWaitForThePage(0);
    ASSERT_TRUE(runUntil([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(driver.visibleAlert()->title(), promo_test::translated("PROMPT_UNABLE_TO_ACCESS_PAGE_TITLE"));
    EXPECT_EQ(driver.visibleAlert()->message(), promo_test::translated("PROMPT_UNABLE_TO_ACCESS_PAGE_TEXT"));
    EXPECT_EQ(log.count("Promotion page request failed: 127.0.0.1:" + std::to_string(service->port()) + " /page/200"),
              1u)
        << log.text();
    driver.finishAnimations();
    EXPECT_FALSE(panel->webViewOpen()) << "the page closed";
    EXPECT_FALSE(isRead(1));
    EXPECT_FALSE(cellOf(0)->isRead()) << "the row is not grey";
    EXPECT_EQ(PMPromoBoardSDK::numberOfPendingNotifications(), 1) << "the count and the badge stay";
    EXPECT_EQ(readEvents(1), 0);
    ui::AlertView::dismissAllWithoutCallbacks();

    // The service back: the session's events go out when the panel closes,
    // the second row's read event among them, none for the first.
    service->startAgain();
    const size_t uploadsBefore = service->requestsTo(promo_test::kEventsPath).size();
    ASSERT_TRUE(driver.tap(panel->tableHeaderView()->closeButton().get()));
    driver.finishAnimations();
    ASSERT_TRUE(runUntil([&] {
        return contains(uploadedCodes(uploadsBefore), PMPBEventTracker::kPanelClosed) &&
            !PMPBEventTracker::sharedInstance()->isUploading();
    })) << service->log();
    drainGlobalQueue();
    EXPECT_EQ(readEvents(1), 0) << "no read event for a page never seen";
    EXPECT_EQ(readEvents(2), 1);
    EXPECT_FALSE(isRead(1));
}

// Back before the page came: the page is never shown, so its notification
// stays unread even when its bytes arrive afterwards.
TEST_F(PMNotificationPageReadTest, APageClosedBeforeItCameLeavesItsNotificationUnread)
{
    service->script("/page/slow", 200, "<html><body>late</body></html>", "held", "text/html");
    setList({record(1, {{"url", url("page/slow")}})});
    panel->reloadTable();
    panel->layoutIfNeeded();
    ASSERT_TRUE(driver.tap(cellOf(0).get()));
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }, 30));
    ASSERT_TRUE(driver.tap(panel->tableFooterView()->backButton().get()));
    driver.finishAnimations();
    EXPECT_FALSE(panel->webViewOpen());
    EXPECT_FALSE(view->webviewSpinner()->isAnimating());

    service->releaseHeldAnswers();
    // The fetch was stopped: nothing more comes of it, whatever the service does.
    drainMainQueue();
    drainGlobalQueue();
    EXPECT_FALSE(isRead(1));
    EXPECT_FALSE(cellOf(0)->isRead());
    EXPECT_EQ(PMPromoBoardSDK::numberOfPendingNotifications(), 1);
    EXPECT_EQ(readEvents(1), 0);
    EXPECT_EQ(driver.visibleAlert(), nullptr) << "a page the user closed is no failure";
}

}  // namespace
