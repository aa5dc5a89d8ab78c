#include "PostcardSessionTestSupport.h"

#include "support/LogCapture.h"

#include "foundation/UUID.h"
#include "postcard/service/PCServiceSettings.h"
#include "uikit/Device.h"

#include <gtest/gtest.h>

using postcard_test::PostcardSessionTest;

namespace {

// 2024-03-05 14:07:09 UTC.
const fnd::Date kEventTime = fnd::Date::fromTimeIntervalSince1970(1709647629);

class AnalyticsLogger : public PostcardSessionTest {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        fnd::Date::setNowForTesting([] { return kEventTime; });
    }

    std::vector<testing_support::PostcardFakeService::Request> waitForEvents(size_t count)
    {
        waitFor([&] { return service->events().size() >= count; });
        return service->events();
    }
};

TEST_F(AnalyticsLogger, AnEventCarriesItsFieldsOverTLS)
{
    logger->setTimeZone(fnd::DateFormatter::TimeZone::fixed(3600));
    session->updateVerification("v-analytics");
    PCAnalyticsLogger::logEvent("EVENT_onHello", fnd::Value::dictionary({{"result", "failed"}}));
    const auto events = waitForEvents(1);
    ASSERT_EQ(events.size(), 1u) << service->log();
    const auto& event = events[0];
    EXPECT_EQ(event.method, "POST");
    EXPECT_EQ(event.path, "/create");
    ASSERT_TRUE(logger->sessionId());
    EXPECT_TRUE(fnd::UUID::fromString(*logger->sessionId()));
    const std::map<std::string, std::string> expected = {
        {"sessionId", *logger->sessionId()},
        {"date", "2024-03-05T15:07:09+0100"},
        {"appkey", postcard_test::kTestApplicationKey},
        {"verification", "v-analytics"},
        {"appversion", "1.1.2"},
        {"name", "EVENT_onHello"},
        {"dt", "iPad"},
        {"parameters", "{\"result\":\"failed\"}"},
    };
    EXPECT_EQ(event.form, expected);
    // In the order the service documents.
    EXPECT_TRUE(event.body.starts_with("sessionId=")) << event.body;
    EXPECT_NE(event.body.find("&date="), std::string::npos);
    // Events go to the analytics log only.
    EXPECT_TRUE(service->requestsTo("/create").empty());
    ASSERT_TRUE(waitFor([&] { return logger->eventModels().empty(); }));

    session->updateVerification(std::nullopt);
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
    PCAnalyticsLogger::logEvent("EVENT_onStart");
    const auto second = waitForEvents(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].form.count("verification"), 0u);
    EXPECT_EQ(second[1].form.count("parameters"), 0u);
    EXPECT_EQ(second[1].form.at("dt"), "iPhone");
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
}

TEST_F(AnalyticsLogger, NothingIsSentBeforeTheSessionStartsOrWithoutAnEndpoint)
{
    auto fresh = PCAnalyticsLogger::init();
    PCAnalyticsLogger::logEvent("EVENT_early");
    EXPECT_TRUE(fresh->eventModels().empty());
    PCAnalyticsLogger::startSession();
    PCAnalyticsLogger::logEvent("EVENT_late");
    const auto events = waitForEvents(1);
    fnd::RunLoop::main().runFor(0.2);
    ASSERT_EQ(service->events().size(), 1u);
    EXPECT_EQ(events[0].form.at("name"), "EVENT_late");

    testing_support::writeSettingsFile("postcard_api_host = " + service->host() + "\n");
    testing_support::LogCapture capture;
    PCAnalyticsLogger::logEvent("EVENT_unsent");
    PCAnalyticsLogger::logEvent("EVENT_unsent");
    EXPECT_TRUE(fresh->eventModels().empty());
    EXPECT_EQ(capture.count("postcard_analytics_url"), 1u) << capture.text();

    // A bare host where the URL belongs is refused and said once too; nothing
    // is sent to it, as https or otherwise.
    testing_support::writeSettingsFile("postcard_api_host = " + service->host() +
                                       "\npostcard_analytics_url = " + service->host() + "\n");
    testing_support::LogCapture refused;
    PCAnalyticsLogger::logEvent("EVENT_unsent");
    PCAnalyticsLogger::logEvent("EVENT_unsent");
    EXPECT_TRUE(fresh->eventModels().empty());
    EXPECT_EQ(refused.count("postcard_analytics_url in "), 1u) << refused.text();
    EXPECT_EQ(service->events().size(), 1u);

    // With no shared logger, events are dropped.
    fresh.reset();
    logger.reset();
    PCAnalyticsLogger::logEvent("EVENT_nobody");
}

struct EndpointCase {
    const char* setting;
    const char* url;      // the base URL read, "" when unset
    const char* refused;  // what the refusal names, when the value has another form
};

// The analytics address is read as every service address is: an http(s) URL
// or nothing; a bare host or another scheme is refused, naming the key, and
// never mended into a URL.
TEST(PostcardAnalyticsEndpoint, AnHTTPURLIsReadAndAnyOtherFormIsRefused)
{
    const EndpointCase cases[] = {
        {"http://stats.example.com/base/", "http://stats.example.com/base", nullptr},
        {"https://stats.example.com", "https://stats.example.com", nullptr},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443", nullptr},
        {"", "", nullptr},
        {"stats.example.com", nullptr, "postcard_analytics_url"},
        {"127.0.0.1:8443/", nullptr, "postcard_analytics_url"},
        {"ftp://stats.example.com", nullptr, "postcard_analytics_url"},
        {"https://stats.example.com:0", nullptr, "postcard_analytics_url"},
    };
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(c.setting);
        testing_support::writeSettingsFile(std::string("postcard_analytics_url = ") + c.setting + "\n");
        const fnd::Result<std::string> url = postcardAnalyticsURL();
        if (c.refused) {
            ASSERT_FALSE(url.ok());
            EXPECT_NE(url.error().localizedDescription().find(c.refused), std::string::npos);
        } else {
            ASSERT_TRUE(url.ok()) << url.error().localizedDescription();
            EXPECT_EQ(*url, c.url);
        }
    }
}

struct ZoneCase {
    int secondsFromGMT;
    const char* date;
};

TEST_F(AnalyticsLogger, TheDateEndsInZOrTheOffsetFixedWhenTheFormatterIsMade)
{
    const ZoneCase cases[] = {
        {0, "2024-03-05T14:07:09Z"},         {30, "2024-03-05T14:07:39Z"},         {3600, "2024-03-05T15:07:09+0100"},
        {36000, "2024-03-06T00:07:09+1000"}, {-12600, "2024-03-05T10:37:09-0330"}, {-19800, "2024-03-05T08:37:09-0530"},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.secondsFromGMT);
        auto fresh = PCAnalyticsLogger::init();
        fresh->setTimeZone(fnd::DateFormatter::TimeZone::fixed(c.secondsFromGMT));
        EXPECT_EQ(fresh->dateText(kEventTime), c.date);
    }
}

}  // namespace
