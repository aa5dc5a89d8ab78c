#include "FCURLConnectionTestSupport.h"

#include "facebook/core/FCErrorDomain.h"
#include "facebook/core/FCHostSettings.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"

#include "network/URLErrors.h"

#include "foundation/Utf16.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using namespace transfer_test;

class FCURLConnectionTest : public TransferTest {};

TEST_F(FCURLConnectionTest, TheCompletionRunsOnceOnTheCreatingThreadsLoop)
{
    Outcome onMain;
    auto connection = FCURLConnection::connectionWithRequest(requestFor(photoURL()), false, recordInto(onMain));
    EXPECT_EQ(onMain.calls, 0);  // never inside the creation without the shortcut
    ASSERT_TRUE(runUntil([&] { return onMain.calls > 0; }));
    ASSERT_FALSE(onMain.error) << onMain.error->localizedDescription();
    EXPECT_EQ(onMain.thread, std::this_thread::get_id());
    EXPECT_EQ(onMain.data, FacebookFakeService::photoJPEG());
    ASSERT_TRUE(onMain.response);
    EXPECT_EQ(onMain.response->statusCode(), 200);
    // A cancel after the completion does nothing more.
    connection->cancel();
    EXPECT_EQ(onMain.calls, 1);

    Outcome onWorker;
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        FCURLConnection::connectionWithRequest(requestFor(objectURL()), false, recordInto(onWorker));
        runUntil([&] { return onWorker.calls > 0; });
    });
    worker.join();
    ASSERT_EQ(onWorker.calls, 1);
    EXPECT_EQ(onWorker.thread, workerId);
    EXPECT_EQ(text(*onWorker.data), FacebookFakeService::kObjectJSON);
}

TEST_F(FCURLConnectionTest, CancellingAHeldReplyReportsCancelledOnce)
{
    const std::string name = FacebookFakeService::kPictureCDNName, path = FacebookFakeService::kHeldPicturePath;
    Outcome outcome;
    auto connection =
        FCURLConnection::connectionWithRequest(requestFor(fake->url(name, path)), false, recordInto(outcome));
    ASSERT_TRUE(runUntil([&] { return fake->heldReplies(name, path) == 1; })) << fake->log();
    connection->cancel();
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, "com.vorteska.fcclient");
    EXPECT_EQ(outcome.error->code, 1);
    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.data);

    connection->cancel();
    fake->releaseReplies(name, path);
    // Another transfer's end shows the loop turned past the released reply.
    EXPECT_FALSE(fetch(photoURL()).error);
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(FCURLConnectionTest, ACompletionThatRaisesIsNotCalledAgain)
{
    int calls = 0;
    std::shared_ptr<FCURLConnection> connection;
    connection =
        FCURLConnection::connectionWithRequest(requestFor(photoURL()), false,
                                               [&](FCURLConnection&, const std::optional<fnd::Error>&,
                                                   const std::optional<net::HTTPURLResponse>&, const fnd::Data*) {
                                                   ++calls;
                                                   throw std::runtime_error("the completion failed");
                                               });
    testing_support::LogCapture log;  // the loop reports the raise
    ASSERT_TRUE(runUntil([&] { return calls > 0; }));
    connection->cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.contains("the completion failed")) << log.text();
}

TEST_F(FCURLConnectionTest, TheInstallReportIsAskedForOncePerCreation)
{
    const unsigned before = FCSettings::autoPublishInstallCallCountForTesting();
    EXPECT_FALSE(fetch(photoURL()).error);
    EXPECT_EQ(FCSettings::autoPublishInstallCallCountForTesting(), before + 1);
    Outcome hit;
    FCURLConnection::connectionWithURL(*fnd::URL::parse(photoURL()), recordInto(hit));
    EXPECT_EQ(hit.calls, 1);  // answered from the cache
    EXPECT_EQ(FCSettings::autoPublishInstallCallCountForTesting(), before + 2);
}

TEST_F(FCURLConnectionTest, OnlySuccessfulRepliesOfTheContentNetworkAreCached)
{
    const std::string missingURL =
        fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kMissingPicturePath);
    const std::string lookalikeURL = fake->url(FacebookFakeService::kLookalikeName, FacebookFakeService::kObjectPath);
    struct Case {
        const char* what;
        std::string fetched;
        std::string storedUnder;  // empty: nothing stored
        std::string notStoredUnder;
    } cases[] = {
        {"a redirect to the content network",
         fake->url(FacebookFakeService::kGraphName, FacebookFakeService::kCDNJSONPath), objectURL(),
         fake->url(FacebookFakeService::kGraphName, FacebookFakeService::kCDNJSONPath)},
        {"a picture", photoURL(), photoURL(), ""},
        {"an error page of the content network", missingURL, "", missingURL},
        {"a host that only contains a suffix", lookalikeURL, "", lookalikeURL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = fetch(c.fetched);
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
        auto cache = FCDataDiskCache::sharedCache();
        if (!c.storedUnder.empty()) {
            auto stored = cache->dataForURL(*fnd::URL::parse(c.storedUnder));
            ASSERT_TRUE(stored);
            EXPECT_EQ(*stored, *outcome.data);
        }
        if (!c.notStoredUnder.empty()) {
            EXPECT_FALSE(cache->dataForURL(*fnd::URL::parse(c.notStoredUnder)));
        }
    }

    // With the shortcut a cached address is answered inside the creation,
    // also once the index is opened again over the same folder.
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopened" : "same cache");
        if (reopen)
            closeSharedCache();
        Outcome outcome;
        FCURLConnection::connectionWithRequest(requestFor(photoURL()), true, recordInto(outcome));
        ASSERT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.error);
        EXPECT_FALSE(outcome.response);
        EXPECT_EQ(outcome.data, FacebookFakeService::photoJPEG());
        EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName, FacebookFakeService::kPhotoPath), 1);
    }
}

TEST_F(FCURLConnectionTest, ContentNetworkHostsMatchOnALabelBoundary)
{
    testing_support::writeSettingsFile("facebook_cdn_suffixes = CDN-A.test, .cdn-b.test\n");
    FCURLConnection::resetCDNSuffixesForTesting();
    const struct {
        const char* url;
        bool isCDN;
    } cases[] = {
        {"https://img.cdn-a.test/p.png", true},
        {"https://IMG.Cdn-A.Test:8443/p.png", true},
        {"https://a.b.cdn-b.test/", true},
        {"https://evilcdn-a.test/p.png", false},
        {"https://img.cdn-a.test.evil.test/p.png", false},
        {"https://graph.fb.test/cdn-a.test", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FCURLConnection::isCDNURL(*fnd::URL::parse(c.url)), c.isCDN) << c.url;
}

TEST_F(FCURLConnectionTest, ARedirectToACachedAddressEndsWithTheCachedData)
{
    const std::string redirectURL = fake->url(FacebookFakeService::kGraphName, FacebookFakeService::kCDNJSONPath);
    ASSERT_FALSE(fetch(objectURL()).error);
    const std::string object = FacebookFakeService::kObjectJSON;

    Outcome cached = fetch(redirectURL, true);
    ASSERT_FALSE(cached.error) << cached.error->localizedDescription();
    ASSERT_TRUE(cached.response);
    EXPECT_EQ(cached.response->URL().absoluteString(), objectURL());
    EXPECT_EQ(cached.response->MIMEType(), "application/octet-stream");
    EXPECT_EQ(cached.response->textEncodingName(), "utf8");
    EXPECT_EQ(cached.response->expectedContentLength(), static_cast<int64_t>(object.size()));
    EXPECT_EQ(text(*cached.data), object);
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kObjectCDNName, FacebookFakeService::kObjectPath), 1);
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, FacebookFakeService::kCDNJSONPath), 1);

    Outcome followed = fetch(redirectURL, false);
    ASSERT_FALSE(followed.error);
    EXPECT_EQ(followed.response->MIMEType(), "text/javascript");
    EXPECT_EQ(text(*followed.data), object);
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kObjectCDNName, FacebookFakeService::kObjectPath), 2);
}

TEST_F(FCURLConnectionTest, LogEntriesNameTheTransferAndItsReply)
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorFCURLConnections)});
    const std::string notUTF8 = "{\"name\": \"caf\xE9\"}";
    fake->script(FacebookFakeService::kObjectCDNName, "/latin1.json",
                 {.contentType = "text/javascript", .body = notUTF8});
    struct Case {
        std::string url;
        std::string body;
    } cases[] = {
        {objectURL(), FacebookFakeService::kObjectJSON},
        {fake->url(FacebookFakeService::kObjectCDNName, "/latin1.json"), fnd::sanitizedUtf8(notUTF8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        testing_support::LogCapture log;
        Outcome outcome;
        auto connection = FCURLConnection::connectionWithRequest(requestFor(c.url), false, recordInto(outcome));
        ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; }));
        const std::string serial = std::to_string(connection->loggerSerialNumber());
        const std::string all = log.text();
        EXPECT_NE(all.find("FCURLConnection <#" + serial + ">:\n  URL: '" + c.url + "'\n\n"), std::string::npos) << all;
        EXPECT_NE(all.find("FCURLConnection <#" + serial + ">:\n  Duration: "), std::string::npos) << all;
        EXPECT_NE(all.find(" msec\nResponse Size: 0 kB\n  MIME type: text/javascript\n  Response:\n" + c.body + "\n\n"),
                  std::string::npos)
            << all;
    }

    testing_support::LogCapture log;
    Outcome hit;
    FCURLConnection::connectionWithRequest(requestFor(objectURL()), true, recordInto(hit));
    EXPECT_EQ(hit.calls, 1);
    EXPECT_TRUE(log.contains("'" + objectURL() + "'")) << log.text();
    EXPECT_TRUE(log.contains("0 kB")) << log.text();
}

TEST_F(FCURLConnectionTest, UnconfiguredHostsFailAtOnceAndConfiguredOnesAreUsedAsGiven)
{
    const std::string configured = FCHostSettings::httpsURL(FCHostSettings::graphHost(), "/me");
    EXPECT_EQ(configured, fake->url(FacebookFakeService::kGraphName, "/me"));
    Outcome reached = fetch(configured);
    ASSERT_FALSE(reached.error) << reached.error->localizedDescription();
    ASSERT_EQ(fake->requests().size(), 1u);
    EXPECT_EQ(fake->requests()[0].authority, fake->authority(FacebookFakeService::kGraphName));

    testing_support::writeSettingsFile("");
    Outcome unconfigured = fetch(FCHostSettings::httpsURL(FCHostSettings::graphHost(), "/me?access_token=T"));
    ASSERT_TRUE(unconfigured.error);
    EXPECT_EQ(unconfigured.error->domain, net::kURLErrorDomain);
    EXPECT_FALSE(unconfigured.response);
    EXPECT_EQ(fake->requests().size(), 1u);
}

}  // namespace
