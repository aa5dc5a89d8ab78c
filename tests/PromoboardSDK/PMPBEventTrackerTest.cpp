#include "PromoClientTestSupport.h"

#include "PromoboardSDK/json/PMJSONDeserializer.h"

#include "uikit/Application.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

using promo_test::runUntil;

namespace {

// The records of one upload's "events" field.
fnd::Value::Array eventsOf(const std::string& text)
{
    auto value = PMJSONDeserializer::deserializer().deserializeAsArray(fnd::Data(text.begin(), text.end()));
    return value && value->isArray() ? value->arrayValue() : fnd::Value::Array{};
}

class PMPBEventTrackerTest : public promo_test::PromoClientTest {
protected:
    static std::shared_ptr<PMPBEventTracker> tracker() { return PMPBEventTracker::sharedInstance(); }
    static fnd::Value::Array file(std::string_view name)
    {
        return pm_store::readArray(name).value_or(fnd::Value::Array{});
    }
    static std::vector<int> codes(const fnd::Value::Array& records)
    {
        std::vector<int> result;
        for (const fnd::Value& record : records)
            result.push_back(record["e"].intValue());
        return result;
    }
    // The events of every upload the service received, by upload.
    std::vector<std::vector<int>> uploads() const
    {
        std::vector<std::vector<int>> result;
        for (const auto& request : service->requestsTo(promo_test::kEventsPath)) {
            result.push_back(codes(eventsOf(request.form.at("events"))));
        }
        return result;
    }
    void acknowledge(const std::string& answer) const
    {
        service->script(promo_test::kEventsPath, 200, answer, "", "text/plain");
    }
    void uploadAndWait() const
    {
        const size_t before = service->requestsTo(promo_test::kEventsPath).size();
        PMPBEventTracker::sendSessionData();
        ASSERT_TRUE(runUntil(
            [&] { return service->requestsTo(promo_test::kEventsPath).size() > before && !tracker()->isUploading(); }));
    }
};

TEST_F(PMPBEventTrackerTest, RecordsNameTheirNotificationOnlyForTheirCodes)
{
    store()->setNotifications(
        {PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 7}, {"target_appid", "12345"}}))});
    tracker()->recordEvent(PMPBEventTracker::kPanelShown, 7);
    tracker()->recordEvent(PMPBEventTracker::kOpened, 7);
    tracker()->recordEvent(PMPBEventTracker::kOpened, 8);
    const fnd::Value::Array records = file(PMPBEventTracker::kSessionDataFile);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].dictionaryValue().size(), 2u);
    EXPECT_TRUE(records[0].contains("e") && records[0].contains("t"));
    EXPECT_EQ(records[1]["id"], fnd::Value(7));
    EXPECT_EQ(records[1]["ta"], fnd::Value("12345"));
    EXPECT_EQ(records[2]["id"], fnd::Value(8));
    EXPECT_FALSE(records[2].contains("ta"));
}

TEST_F(PMPBEventTrackerTest, EventsDuringAnUploadAloneRemainAfterTheAcknowledgement)
{
    tracker()->recordEvent(PMPBEventTracker::kPanelShown, 0);
    service->script(promo_test::kEventsPath, 200, "ACK", "held", "text/plain");
    PMPBEventTracker::sendSessionData();
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }));
    tracker()->recordEvent(PMPBEventTracker::kPanelClosed, 0);
    EXPECT_EQ(codes(file(PMPBEventTracker::kSessionDataTempFile)), std::vector<int>{5});
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([] { return !tracker()->isUploading(); }));
    EXPECT_EQ(codes(file(PMPBEventTracker::kSessionDataFile)), std::vector<int>{5});
    EXPECT_FALSE(pm_store::exists(PMPBEventTracker::kSessionDataTempFile));
    // "t" goes as an age, the file keeps the time it was recorded.
    const auto sent = service->requestsTo(promo_test::kEventsPath).front().form.at("events");
    const auto records = eventsOf(sent);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_LT(records[0]["t"].doubleValue(), 3600);
}

TEST_F(PMPBEventTrackerTest, AFailedUploadSendsOldAndNewOnceEachNextTime)
{
    for (const char* refusal : {"ack", "NACK", ""}) {
        PMSDKCache::resetEntireCache();
        const size_t before = service->requestsTo(promo_test::kEventsPath).size();
        tracker()->recordEvent(PMPBEventTracker::kPanelShown, 0);
        service->script(promo_test::kEventsPath, 200, refusal, "held", "text/plain");
        PMPBEventTracker::sendSessionData();
        ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }));
        tracker()->recordEvent(PMPBEventTracker::kFeedbackShown, 0);
        service->releaseHeldAnswers();
        ASSERT_TRUE(runUntil([] { return !tracker()->isUploading(); }));
        acknowledge("ACK");
        uploadAndWait();
        const auto all = uploads();
        ASSERT_EQ(all.size(), before + 2) << refusal;
        EXPECT_EQ(all.back(), (std::vector<int>{4, 13})) << refusal;
        EXPECT_FALSE(pm_store::exists(PMPBEventTracker::kSessionDataFile)) << refusal;
    }
}

TEST_F(PMPBEventTrackerTest, AnOfflineUploadDoesNotStick)
{
    tracker()->recordEvent(PMPBEventTracker::kPanelShown, 0);
    table->setTable(promo_test::offlineTable());
    ASSERT_TRUE(runUntil([] { return !PMSDKWebService::isConnected(); }));
    PMPBEventTracker::sendSessionData();
    EXPECT_FALSE(tracker()->isUploading());
    table->setTable(promo_test::onlineTable());
    ASSERT_TRUE(runUntil([] { return PMSDKWebService::isConnected(); }));
    acknowledge("ACK");
    uploadAndWait();
    EXPECT_EQ(uploads(), (std::vector<std::vector<int>>{{4}}));
}

TEST_F(PMPBEventTrackerTest, BecomingActiveUploadsOnlyWhatIsWaiting)
{
    acknowledge("ACK");
    PMPBEventTracker::addObservers();
    fnd::NotificationCenter::defaultCenter().post(std::string(ui::kApplicationDidBecomeActiveNotification));
    drainGlobalQueue();
    EXPECT_TRUE(service->requestsTo(promo_test::kEventsPath).empty());
    tracker()->recordEvent(PMPBEventTracker::kPanelShown, 0);
    fnd::NotificationCenter::defaultCenter().post(std::string(ui::kApplicationDidBecomeActiveNotification));
    ASSERT_TRUE(runUntil([&] { return !service->requestsTo(promo_test::kEventsPath).empty(); }));
    ASSERT_TRUE(runUntil([] { return !tracker()->isUploading(); }));
    EXPECT_EQ(service->requestsTo(promo_test::kEventsPath).size(), 1u);
}

TEST_F(PMPBEventTrackerTest, ManyThreadsLoseNoEvent)
{
    // Each event rewrites the whole file, so the cost grows with the square
    // of the count: a few hundred events make the threads meet often enough,
    // and stay within minutes under the sanitizers.
    constexpr int kThreads = 8, kEvents = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kEvents; ++i)
                tracker()->recordEvent(PMPBEventTracker::kPanelShown, 0);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(file(PMPBEventTracker::kSessionDataFile).size(), size_t(kThreads * kEvents));
}

}  // namespace
