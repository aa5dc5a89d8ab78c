// Refreshing the partners' list and icons from the hand-off service: when a
// fetch is due, the validators, what a good reply stores and what bad replies
// leave alone, and the icon cache. Against nginx (real validators and 304)
// and the canned responder (any reply byte for byte).

#include "PhotoAppLinkTestSupport.h"

#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"
#include "support/loopback/CannedServer.h"
#include "support/loopback/TestServers.h"

#include "graphics/ImageCodec.h"

#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

using pal_test::partner;
using pal_test::PhotoAppLinkState;
using pal_test::storeList;
using testing_support::CannedServer;

std::string plistText(const fnd::Value& value) { return *fnd::PropertyList::stringWithPropertyList(value); }

std::string reply200(const std::string& body, const std::string& headers = {})
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

std::string pngBytes()
{
    const auto png = gfx::encodePNG(*pal_test::solidPicture(4, 4, gfx::AlphaInfo::PremultipliedFirst)->bitmap());
    return std::string(png->begin(), png->end());
}

class PALRefreshTest : public testing::Test {
protected:
    void TearDown() override { testing_support::writeSettingsFile(""); }
    void useHost(const std::string& host) { testing_support::writeSettingsFile("photoapplink_host = " + host + "\n"); }

    fnd::Value storedList() const { return fnd::UserDefaults::standard().objectForKey(kPALPListDictionaryKey); }
    std::optional<std::string> stored(std::string_view key) const
    {
        return fnd::UserDefaults::standard().stringForKey(key);
    }

    std::shared_ptr<PALManager> manager = PALManager::sharedPALManager();
    PhotoAppLinkState state{{"palpartner"}};
};

TEST_F(PALRefreshTest, AListIsFetchedWhenNoneIsStoredOrItIsOlderThanFourHours)
{
    CannedServer server;
    useHost(server.host());
    server.reply("/photoapplink.plist",
                 reply200(plistText(fnd::Value::dictionary({{"supportedApps", fnd::Value::array()}}))));
    server.reply("/icon.png", reply200(pngBytes()));
    struct Case {
        const char* what;
        std::optional<double> age;
        bool fetchesList;
    };
    for (const auto& c : {Case{"never fetched", {}, true}, Case{"5 hours ago", 5 * 3600.0, true},
                          Case{"3 hours ago", 3 * 3600.0, false}}) {
        SCOPED_TRACE(c.what);
        storeList({partner("p", "P", "palpartner", true, {{"thumbnailURL", "http://" + server.host() + "/icon.png"}})});
        (void)fnd::FileManager::removeItem(PALManager::appIconCacheDirectory());
        auto& defaults = fnd::UserDefaults::standard();
        if (c.age)
            defaults.setObject(fnd::Value(fnd::Date::now().addingTimeInterval(-*c.age)), kPALLastUpdateDateKey);
        else
            defaults.removeObjectForKey(kPALLastUpdateDateKey);
        ASSERT_TRUE(manager->supportedApps());
        const size_t before = server.requests().size();
        auto worker = manager->updateSupportedAppsInBackground();
        ASSERT_TRUE(worker->join());
        const auto requests = server.requests();
        const bool askedForList =
            std::any_of(requests.begin() + long(before), requests.end(),
                        [](const std::string& head) { return head.starts_with("GET /photoapplink.plist "); });
        EXPECT_EQ(askedForList, c.fetchesList);
        if (!c.fetchesList) {
            EXPECT_TRUE(fnd::FileManager::fileExists(*PALManager::cachedIconPath("p", "http://h/icon.png")))
                << "the icons are filled all the same";
        }
    }
}

TEST_F(PALRefreshTest, AGoodReplyStoresListDateAndValidatorsAndTheNextAsksConditionally)
{
    auto nginx = testing_support::NginxServer::start();
    ASSERT_TRUE(nginx);
    const fnd::Value list =
        fnd::Value::dictionary({{"supportedApps", fnd::Value::array({partner("n", "New", "palpartner")})}});
    testing_support::writeTextFile(nginx->root + "/photoapplink.plist", plistText(list));
    useHost("127.0.0.1:" + std::to_string(nginx->http) + "/logged");
    storeList({partner("o", "Old", "palpartner")});
    ASSERT_EQ(manager->destinationApps().size(), 1u);

    manager->requestSupportedAppURLSchemesUpdate();
    EXPECT_EQ(storedList(), list);
    const fnd::Value date = fnd::UserDefaults::standard().objectForKey(kPALLastUpdateDateKey);
    ASSERT_TRUE(date.isDate());
    EXPECT_LT(std::abs(fnd::Date::now().timeIntervalSince(date.date())), 60);
    const auto tag = stored(kPALPlistLastETagKey);
    const auto modified = stored(kPALPlistLastModifiedDateKey);
    ASSERT_TRUE(tag && modified);
    EXPECT_EQ(manager->destinationApps().front()->name(), "New") << "the list in memory was dropped";

    manager->requestSupportedAppURLSchemesUpdate();
    // nginx notes a request just after answering it: wait for the line.
    const std::string conditional = "304 \"" + *tag + "\" \"" + *modified + "\"";
    std::string log;
    EXPECT_TRUE(fnd::RunLoop::current().runUntil(
        [&] {
            log = testing_support::readFileText(nginx->accessLog);
            return log.find(conditional) != std::string::npos;
        },
        10))
        << log;
    EXPECT_EQ(storedList(), list);
    EXPECT_EQ(stored(kPALPlistLastETagKey), tag);
}

TEST_F(PALRefreshTest, BadRepliesChangeNothing)
{
    CannedServer canned;
    CannedServer silent("silent");
    testing_support::RefusingLoopbackPort refusing;
    const std::string twoMiB = plistText(fnd::Value::dictionary(
        {{"supportedApps", fnd::Value::array({partner("big", std::string(size_t(2) << 20, 'x'), "palpartner")})}}));
    struct Case {
        const char* what;
        std::string reply;  // empty: no canned reply
        std::string host;
        bool validatorsReplaced;
    };
    const Case cases[] = {
        {"304", "HTTP/1.1 304 Not Modified\r\nETag: \"304\"\r\n\r\n", canned.host(), false},
        {"404", "HTTP/1.1 404 Not Found\r\nETag: \"404\"\r\nContent-Length: 2\r\n\r\nno", canned.host(), false},
        {"500", "HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\nno", canned.host(), false},
        {"closed without a reply", "", canned.host(), false},
        {"truncated", "HTTP/1.1 200 OK\r\nETag: \"cut\"\r\nContent-Length: 5000\r\n\r\n<?xml", canned.host(), false},
        {"over 1 MiB", reply200(twoMiB, "ETag: \"big\"\r\n"), canned.host(), false},
        {"not a property list", reply200("{ json: 1 }", "ETag: \"json\"\r\n"), canned.host(), true},
        {"not a dictionary", reply200(plistText(fnd::Value::array({1, 2})), "ETag: \"array\"\r\n"), canned.host(),
         true},
        {"refused", "", "127.0.0.1:" + std::to_string(refusing.port()), false},
        {"stalled past the time-out", "", silent.host(), false},
    };
    const fnd::Value oldList =
        fnd::Value::dictionary({{"supportedApps", fnd::Value::array({partner("o", "Old", "palpartner")})}});
    const fnd::Date oldDate = fnd::Date::now().addingTimeInterval(-5 * 3600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useHost(c.host);
        canned.reply("/photoapplink.plist", c.reply);
        auto& defaults = fnd::UserDefaults::standard();
        defaults.setObject(oldList, kPALPListDictionaryKey);
        defaults.setObject(fnd::Value(oldDate), kPALLastUpdateDateKey);
        defaults.setObject(fnd::Value("\"old\""), kPALPlistLastETagKey);
        defaults.setObject(fnd::Value("Mon, 01 Jan 2024 00:00:00 GMT"), kPALPlistLastModifiedDateKey);
        manager->forgetSupportedApps();
        // Only the stalled row waits out a short time-out; every other row
        // ends on its reply, within the usual one, which no slowness reaches.
        manager->setFetchTimeoutForTesting(c.host == silent.host() ? 1 : PALManager::kDefaultFetchTimeout);
        ASSERT_EQ(manager->destinationApps().size(), 1u);

        manager->requestSupportedAppURLSchemesUpdate();
        EXPECT_EQ(storedList(), oldList);
        EXPECT_EQ(defaults.objectForKey(kPALLastUpdateDateKey).date(), oldDate);
        EXPECT_EQ(manager->destinationApps().size(), 1u);
        if (c.validatorsReplaced) {
            EXPECT_NE(stored(kPALPlistLastETagKey), "\"old\"");
            EXPECT_FALSE(stored(kPALPlistLastModifiedDateKey)) << "the reply had none";
        } else {
            EXPECT_EQ(stored(kPALPlistLastETagKey), "\"old\"");
            EXPECT_EQ(stored(kPALPlistLastModifiedDateKey), "Mon, 01 Jan 2024 00:00:00 GMT");
        }
    }
}

TEST_F(PALRefreshTest, TheValidatorsOfA200AreStoredWhateverTheirSpelling)
{
    CannedServer server;
    useHost(server.host());
    const std::string body = plistText(fnd::Value::dictionary({{"supportedApps", fnd::Value::array()}}));
    fnd::UserDefaults::standard().setObject(fnd::Value("\"kept\""), kPALPlistLastETagKey);
    server.reply("/photoapplink.plist",
                 reply200(body, "Etag: \"lower\"\r\nLast-Modified: Tue, 02 Jan 2024 10:00:00 GMT\r\n"));
    manager->requestSupportedAppURLSchemesUpdate();
    EXPECT_EQ(stored(kPALPlistLastETagKey), "\"lower\"");
    EXPECT_EQ(stored(kPALPlistLastModifiedDateKey), "Tue, 02 Jan 2024 10:00:00 GMT");
    const auto heads = server.requests();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NE(heads[0].find("If-None-Match: \"kept\"\r\n"), std::string::npos) << heads[0];

    server.reply("/photoapplink.plist", reply200(body));
    manager->requestSupportedAppURLSchemesUpdate();
    EXPECT_FALSE(stored(kPALPlistLastETagKey)) << "a 200 without validators removes them";
    EXPECT_FALSE(stored(kPALPlistLastModifiedDateKey));
}

TEST_F(PALRefreshTest, WithoutAHostNothingIsFetched)
{
    testing_support::LogCapture log;
    storeList({partner("o", "Old", "palpartner")});
    manager->requestSupportedAppURLSchemesUpdate();
    EXPECT_TRUE(log.contains("photoapplink_host")) << log.text();
    EXPECT_EQ(manager->destinationApps().size(), 1u);
}

TEST_F(PALRefreshTest, IconsAreFetchedOnceAndOnlyImagesOverHTTPAreCached)
{
    CannedServer server;
    const std::string base = "http://" + server.host();
    server.reply("/good.png", reply200(pngBytes()));
    server.reply("/text.png", reply200("not an image"));
    server.reply("/big.png", reply200(pngBytes() + std::string(size_t(2) << 20, '\0')));
    const std::string local = testing_support::makeTempFolder("icons") + "/local.png";
    testing_support::writeTextFile(local, pngBytes());
    storeList({
        partner("good", "Good", "", true, {{"thumbnailURL", base + "/good.png"}}),
        partner("text", "Text", "", true, {{"thumbnailURL", base + "/text.png"}}),
        partner("big", "Big", "", true, {{"thumbnailURL", base + "/big.png"}}),
        partner("file", "File", "", true, {{"thumbnailURL", "file://" + local}}),
        partner("../../escape", "Escape", "", true, {{"thumbnailURL", base + "/good.png"}}),
    });
    manager->downloadAndCacheIconsForAllApps();
    std::vector<std::string> cached;
    for (const auto& entry : std::filesystem::directory_iterator(PALManager::appIconCacheDirectory()))
        cached.push_back(entry.path().filename());
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, (std::vector<std::string>{"%2E.%2F..%2Fescape_good.png", "good_good.png"}));
    EXPECT_EQ(testing_support::readFileText(PALManager::appIconCacheDirectory() + "/good_good.png"), pngBytes());
    EXPECT_FALSE(std::filesystem::exists(PALManager::appIconCacheDirectory() + "/../../escape_good.png"));

    const size_t requests = server.requests().size();
    manager->downloadAndCacheIconsForAllApps();
    EXPECT_EQ(server.requests().size(), requests + 2) << "only the two refused ones are fetched again";
}

}  // namespace
