#include "facebook/core/FCHostSettings.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/FacebookFakeService.h"

#include "foundation/URL.h"
#include "network/URLConnection.h"

#include <gtest/gtest.h>

namespace {

using testing_support::FacebookFakeService;

class FCHostSettingsTest : public testing::Test {
protected:
    void TearDown() override { testing_support::writeSettingsFile(""); }
};

TEST_F(FCHostSettingsTest, UnsetHostsAreReservedNamesAndNothingElseIsAssumed)
{
    testing_support::writeSettingsFile("");
    EXPECT_EQ(FCHostSettings::graphHost(), FCHostSettings::kDefaultGraphHost);
    EXPECT_EQ(FCHostSettings::restHost(), FCHostSettings::kDefaultRESTHost);
    EXPECT_EQ(FCHostSettings::webHost(), FCHostSettings::kDefaultWebHost);
    EXPECT_EQ(FCHostSettings::loginHost(), FCHostSettings::kDefaultLoginHost);
    EXPECT_EQ(FCHostSettings::pictureHost(), FCHostSettings::kDefaultGraphHost);
    for (std::string_view host : {FCHostSettings::kDefaultGraphHost, FCHostSettings::kDefaultRESTHost,
                                  FCHostSettings::kDefaultWebHost, FCHostSettings::kDefaultLoginHost})
        EXPECT_TRUE(host.ends_with(".invalid")) << host;
    EXPECT_FALSE(FCHostSettings::appID());
    EXPECT_TRUE(FCHostSettings::cdnSuffixes().empty());
}

TEST_F(FCHostSettingsTest, EachKeyIsReadAndTheGraphHostStandsInForPictures)
{
    testing_support::writeSettingsFile("facebook_app_id = 350685531728\nfacebook_graph_host = graph.example.test:8443\n"
                                       "facebook_rest_host = api.example.test\nfacebook_web_host = 127.0.0.1:9000\n"
                                       "facebook_login_host = 127.0.0.1\n");
    EXPECT_EQ(FCHostSettings::appID(), "350685531728");
    EXPECT_EQ(FCHostSettings::graphHost(), "graph.example.test:8443");
    EXPECT_EQ(FCHostSettings::restHost(), "api.example.test");
    EXPECT_EQ(FCHostSettings::webHost(), "127.0.0.1:9000");
    EXPECT_EQ(FCHostSettings::loginHost(), "127.0.0.1");
    EXPECT_EQ(FCHostSettings::pictureHost(), "graph.example.test:8443");
    testing_support::writeSettingsFile(
        "facebook_graph_host = graph.example.test\nfacebook_picture_host = pics.example.test\n");
    EXPECT_EQ(FCHostSettings::pictureHost(), "pics.example.test");
    EXPECT_EQ(FCHostSettings::httpsURL(FCHostSettings::graphHost(), "/me?fields=id"),
              "https://graph.example.test/me?fields=id");
}

TEST_F(FCHostSettingsTest, AValueThatIsNoBareHostFallsBackToTheDefaultAndIsLogged)
{
    for (const char* value : {"evil.test/steal?x=", "user@evil.test", "evil.test:99999", "evil.test:port",
                              "evil.test#x", "https://evil.test", "evil test"}) {
        SCOPED_TRACE(value);
        testing_support::writeSettingsFile(std::string("facebook_graph_host = ") + value + "\n");
        testing_support::LogCapture log;
        EXPECT_EQ(FCHostSettings::graphHost(), FCHostSettings::kDefaultGraphHost);
        EXPECT_TRUE(log.contains("facebook_graph_host")) << log.text();
    }
    // An empty value is an unset key, as everywhere in the settings file.
    testing_support::writeSettingsFile("facebook_graph_host = \n");
    testing_support::LogCapture log;
    EXPECT_EQ(FCHostSettings::graphHost(), FCHostSettings::kDefaultGraphHost);
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

TEST_F(FCHostSettingsTest, TheApplicationIdentifierIsTwelveDigits)
{
    struct Case {
        const char* value;
        bool taken;
    } cases[] = {{"350685531728", true},   {" 350685531728 ", true}, {"35068553172", false},
                 {"3506855317280", false}, {"35068553172a", false},  {"-35068553172", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        testing_support::writeSettingsFile(std::string("facebook_app_id = ") + c.value + "\n");
        testing_support::LogCapture log;
        EXPECT_EQ(FCHostSettings::appID().has_value(), c.taken);
        EXPECT_EQ(log.contains("facebook_app_id"), !c.taken);
    }
}

TEST_F(FCHostSettingsTest, SuffixesMatchOnALabelBoundaryInLowerCase)
{
    testing_support::writeSettingsFile("facebook_cdn_suffixes = cdn-a.test, .CDN-B.test,, . ,fbcdn.example\n");
    EXPECT_EQ(FCHostSettings::cdnSuffixes(),
              (std::vector<std::string>{".cdn-a.test", ".cdn-b.test", ".fbcdn.example"}));
}

// What a Graph address does with and without the keys, against the fake,
// which sees every request that reaches it.
TEST_F(FCHostSettingsTest, WithoutKeysAGraphAddressFailsAtOnceAndAConfiguredPortIsUsedAsGiven)
{
    auto fake = FacebookFakeService::start();
    auto load = [](const std::string& url) {
        net::URLRequest request(*fnd::URL::parse(url));
        request.setTimeoutInterval(10);
        return net::URLConnection::sendSynchronousRequest(request);
    };

    const std::string configured = FCHostSettings::graphHost();
    EXPECT_EQ(configured, fake->authority(FacebookFakeService::kGraphName));
    auto reached = load(FCHostSettings::httpsURL(configured, "/me?access_token=T"));
    ASSERT_FALSE(reached.error) << reached.error->localizedDescription();
    auto logged = fake->requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].authority, configured);
    EXPECT_EQ(logged[0].path, "/me");

    testing_support::writeSettingsFile("");
    auto unconfigured = load(FCHostSettings::httpsURL(FCHostSettings::graphHost(), "/me?access_token=T"));
    ASSERT_TRUE(unconfigured.error);
    EXPECT_FALSE(unconfigured.response);
    EXPECT_EQ(fake->requests().size(), 1u);
}

}  // namespace
