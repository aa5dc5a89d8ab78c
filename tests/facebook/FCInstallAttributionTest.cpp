#include "FCRequestTestSupport.h"

#include "services/AdvertisingIdentifier.h"
#include "services/ClassLookup.h"
#include "services/Pasteboard.h"

#include "foundation/StringFormat.h"

namespace {
// The request support is opened in this file's own namespace: the transfer
// tests compiled after it in a batch have a support of the same names.
namespace install_attribution_test {

using namespace request_test;
using Reply = FacebookFakeService::Reply;

constexpr const char* kAdvertiserID = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

std::string appPath() { return fnd::format("/%@", FacebookFakeService::kAppID); }
std::string activitiesPath() { return fnd::format("/%@/activities", FacebookFakeService::kAppID); }

class FCInstallAttributionTest : public RequestTest {
protected:
    void SetUp() override
    {
        RequestTest::SetUp();
        FCSettings::resetInstallPublishingForTesting();
        fnd::UserDefaults::standard().removeObjectForKey(pingKey());
        svc::Pasteboard::removePasteboardWithName(FCSettings::kAttributionPasteboardName);
    }
    void TearDown() override
    {
        // A report a transfer of the test scheduled runs now, not in the next test.
        passTheDelay();
        svc::setClassExistsOverrideForTesting({});
        svc::AdvertisingIdentifier::setAdvertisingIdentifierForTesting(std::nullopt);
        svc::Pasteboard::removePasteboardWithName(FCSettings::kAttributionPasteboardName);
        fnd::UserDefaults::standard().removeObjectForKey(pingKey());
        RequestTest::TearDown();
    }

    static std::string pingKey()
    {
        return fnd::format(FCSettings::kLastAttributionPingKeyFormat, FacebookFakeService::kAppID);
    }
    static void giveAdvertisingIdentifier()
    {
        svc::setClassExistsOverrideForTesting([](std::string_view name) { return name == "ASIdentifierManager"; });
        svc::AdvertisingIdentifier::setAdvertisingIdentifierForTesting(kAdvertiserID);
    }
    std::vector<FacebookFakeService::Request> queries() const { return graphRequests(appPath()); }
    std::vector<FacebookFakeService::Request> posts() const { return graphRequests(activitiesPath()); }
    static bool recorded() { return !fnd::UserDefaults::standard().objectForKey(pingKey()).isNull(); }
    // Turns the loop past the report's delay (without a report to wait for).
    static void passTheDelay()
    {
        bool passed = false;
        fnd::RunLoop::current().performAfterDelay(0.3, [&] { passed = true; });
        ASSERT_TRUE(runUntil([&] { return passed; }));
    }
};

TEST_F(FCInstallAttributionTest, NothingIsSentWithoutAnIdentifierToReport)
{
    FCSettings::autoPublishInstall(std::nullopt);
    passTheDelay();
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_FALSE(recorded());
}

TEST_F(FCInstallAttributionTest, ASupportedApplicationGetsOneReport)
{
    giveAdvertisingIdentifier();
    svc::Pasteboard::pasteboardWithName(FCSettings::kAttributionPasteboardName, true)->setString("attr-1");
    // Several sessions and transfers in one launch: one report.
    for (int index = 0; index < 3; ++index)
        (void)FCSession::init();
    FCSettings::autoPublishInstall(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return recorded(); })) << fake->log();
    passTheDelay();

    const auto asked = queries();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(queryValue(asked[0], "fields"), "supports_attribution");
    EXPECT_FALSE(queryValue(asked[0], "access_token"));
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    std::map<std::string, std::string> fields;
    for (const auto& part : sent[0].parts)
        fields[part.name] = text(part.data);
    EXPECT_EQ(fields["event"], "MOBILE_APP_INSTALL");
    EXPECT_EQ(fields["attribution"], "attr-1");
    EXPECT_EQ(fields["advertiser_id"], kAdvertiserID);
    EXPECT_FALSE(fields.contains("access_token"));

    // Recorded: a later launch sends nothing.
    FCSettings::resetInstallPublishingForTesting();
    FCSettings::autoPublishInstall(std::nullopt);
    passTheDelay();
    EXPECT_EQ(queries().size(), 1u);
}

TEST_F(FCInstallAttributionTest, AnUnsupportedApplicationIsRecordedWithoutAPost)
{
    giveAdvertisingIdentifier();
    fake->script(FacebookFakeService::kGraphName, appPath(), Reply{.body = R"({"supports_attribution": false})"});
    FCSettings::autoPublishInstall(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return recorded(); }));
    EXPECT_EQ(queries().size(), 1u);
    EXPECT_TRUE(posts().empty());
}

TEST_F(FCInstallAttributionTest, AFailedPostTriesAgainAndAFailedQueryWaitsForTheNextLaunch)
{
    giveAdvertisingIdentifier();
    const std::string activities = activitiesPath();
    fake->script(FacebookFakeService::kGraphName, activities, Reply{.status = 500});
    FCSettings::autoPublishInstall(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return posts().size() == 1; }));
    passTheDelay();
    EXPECT_FALSE(recorded());
    // The failed post reopened the guard: the next trigger reports again.
    fake->script(FacebookFakeService::kGraphName, activities, Reply{});
    FCSettings::autoPublishInstall(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return recorded(); }));
    EXPECT_EQ(queries().size(), 2u);

    fnd::UserDefaults::standard().removeObjectForKey(pingKey());
    FCSettings::resetInstallPublishingForTesting();
    fake->script(FacebookFakeService::kGraphName, appPath(), Reply{.status = 500});
    FCSettings::autoPublishInstall(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return queries().size() == 3; }));
    passTheDelay();
    // A failed query keeps the guard shut for this launch.
    FCSettings::autoPublishInstall(std::nullopt);
    passTheDelay();
    EXPECT_EQ(queries().size(), 3u);
    EXPECT_FALSE(recorded());
}

TEST_F(FCInstallAttributionTest, TheReportCanBeTurnedOff)
{
    giveAdvertisingIdentifier();
    FCSettings::setShouldAutoPublishInstall(false);
    EXPECT_FALSE(FCSettings::shouldAutoPublishInstall());
    FCSettings::autoPublishInstall(std::nullopt);
    passTheDelay();
    EXPECT_TRUE(fake->requests().empty());
}

}  // namespace install_attribution_test
}  // namespace
