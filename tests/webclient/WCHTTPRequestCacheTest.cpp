#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCDownloadCache.h"
#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/Exception.h"
#include "foundation/FileManager.h"
#include "foundation/ManualClock.h"
#include "foundation/PropertyList.h"
#include "support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utime.h>

using namespace wc_request_test;

namespace {

const fnd::Date kCacheHookNow = fnd::Date::fromTimeIntervalSince1970(1'800'000'000);

fnd::Data hookBytes(std::string_view text) { return fnd::Data(text.begin(), text.end()); }

// Puts a file in nginx's root, readable by its workers, with its own
// modification time: nginx's ETag and Last-Modified come from it.
void publishForCache(const std::string& name, const fnd::Data& bytes, int64_t modified = 1'700'000'000)
{
    namespace fs = std::filesystem;
    const std::string path = nginx().root + "/" + name;
    ASSERT_TRUE(fnd::FileManager::writeFile(path, bytes));
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const utimbuf times{static_cast<time_t>(modified), static_cast<time_t>(modified)};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

std::string accessLogText()
{
    std::ifstream file(nginx().accessLog);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// What nginx noted for requests of `uri` under /logged/, in order. Two
// requests of our own go last: nginx's one worker notes each request as it
// answers it, so once the second is answered the first is in the log, and
// everything before it too.
std::vector<std::string> loggedRequestsFor(const std::string& uri)
{
    static int markers = 0;
    const std::string marker = "/logged/marker-" + std::to_string(++markers);
    for (const std::string& last : {marker, marker + "-after"})
        WCHTTPRequest::requestWithURL(url(httpURL(last)))->startSynchronous();
    const std::string log = accessLogText();
    EXPECT_NE(log.find(marker + " "), std::string::npos) << log;
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(" " + uri + " ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// A download cache that notes every call the engine makes on it.
class RecordingCache final : public WCDownloadCache {
public:
    explicit RecordingCache(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}

    int defaultCachePolicy() const override
    {
        return note("defaultCachePolicy"), WCDownloadCache::defaultCachePolicy();
    }
    void removeCachedDataForRequest(WCHTTPRequest& request) override
    {
        note("remove");
        WCDownloadCache::removeCachedDataForRequest(request);
    }
    bool isCachedDataCurrentForRequest(WCHTTPRequest& request) override
    {
        note("isCurrent");
        return WCDownloadCache::isCachedDataCurrentForRequest(request);
    }
    void storeResponseForRequest(WCHTTPRequest& request, double maxAge) override
    {
        note("store");
        WCDownloadCache::storeResponseForRequest(request, maxAge);
    }
    std::optional<fnd::Value> cachedHeadersForRequest(WCHTTPRequest& request) override
    {
        note("headers");
        return WCDownloadCache::cachedHeadersForRequest(request);
    }
    std::optional<fnd::Data> cachedResponseDataForRequest(WCHTTPRequest& request) override
    {
        note("data");
        return WCDownloadCache::cachedResponseDataForRequest(request);
    }
    std::optional<std::string> pathToCachedResponseDataForRequest(WCHTTPRequest& request) override
    {
        note("path");
        return WCDownloadCache::pathToCachedResponseDataForRequest(request);
    }
    fnd::Result<void> clearCachedResponsesForStoragePolicy(int storagePolicy) override
    {
        note("clear");
        return WCDownloadCache::clearCachedResponsesForStoragePolicy(storagePolicy);
    }

private:
    void note(std::string call) const
    {
        std::lock_guard guard(mutex_);
        calls_->push_back(std::move(call));
    }

    std::shared_ptr<std::vector<std::string>> calls_;
    mutable std::mutex mutex_;
};

// Which of the end messages a request sent.
class CacheHookDelegate final : public WCHTTPRequestDelegate {
public:
    void requestFinished(WCHTTPRequest&) override { calls.push_back("finished"); }
    void requestFailed(WCHTTPRequest& request) override
    {
        calls.push_back("failed " + std::to_string(request.error() ? request.error()->code : 0));
    }
    std::vector<std::string> calls;
};

class WCHTTPRequestCacheTest : public WCHTTPRequestTest {
protected:
    void SetUp() override
    {
        WCHTTPRequestTest::SetUp();
        cache->setStoragePath(testing_support::makeTempFolder("request-cache"));
        cache->setDateSource([this] { return now; });
    }

    std::shared_ptr<WCHTTPRequest> cachedRequest(const std::string& address, int policy)
    {
        auto request = WCHTTPRequest::requestWithURL(url(address), cache, policy);
        request->setDelegate(delegate);
        return request;
    }

    std::shared_ptr<WCHTTPRequest> fetch(const std::string& address, int policy)
    {
        auto request = cachedRequest(address, policy);
        request->startSynchronous();
        return request;
    }

    // Stores a response for `address` as if a GET had just fetched it.
    void storeAnswer(const std::string& address, std::string_view body, net::HTTPHeaderFields headers = {})
    {
        auto done = WCHTTPRequest::requestWithURL(url(address));
        done->setResponseStatusCode(200);
        done->setResponseHeaders(std::move(headers));
        done->setRawResponseData(std::make_shared<fnd::Data>(hookBytes(body)));
        cache->storeResponseForRequest(*done, 0);
        ASSERT_TRUE(cache->cachedResponseDataForRequest(*done));
    }

    std::optional<fnd::Data> storedBody(const std::string& address)
    {
        return cache->cachedResponseDataForRequest(*WCHTTPRequest::requestWithURL(url(address)));
    }

    // An address on a port held refusing for the whole test.
    std::string closedPortURL(const std::string& path)
    {
        refusing.push_back(std::make_unique<testing_support::RefusingLoopbackPort>());
        return "http://127.0.0.1:" + std::to_string(refusing.back()->port()) + path;
    }

    std::vector<std::unique_ptr<testing_support::RefusingLoopbackPort>> refusing;

    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingCache> cache = std::make_shared<RecordingCache>(calls);
    std::shared_ptr<CacheHookDelegate> delegate = std::make_shared<CacheHookDelegate>();
    fnd::Date now = kCacheHookNow;
};

TEST_F(WCHTTPRequestCacheTest, ARequestWithoutACacheNeverCallsOne)
{
    publishForCache("uncached.txt", hookBytes("plain"));
    WCHTTPRequest::setDefaultCache(cache);
    auto withDefault = WCHTTPRequest::requestWithURL(url(httpURL("/files/uncached.txt")));
    WCHTTPRequest::setDefaultCache(nullptr);
    EXPECT_EQ(withDefault->downloadCache().lock(), cache) << "a new request takes the class default";

    auto before = WCHTTPRequest::requestWithURL(url(httpURL("/files/uncached.txt")));
    auto released = std::make_shared<RecordingCache>(calls);
    auto orphan = WCHTTPRequest::requestWithURL(url(closedPortURL("/gone")), released, 4);
    released.reset();
    calls->clear();

    before->startSynchronous();
    orphan->startSynchronous();
    EXPECT_EQ(bodyOf(*before), "plain");
    EXPECT_EQ(errorCode(*orphan), WCConnectionFailureErrorType) << "the cache it was given is gone";
    EXPECT_FALSE(before->didUseCachedResponse());
    EXPECT_TRUE(calls->empty()) << calls->front();
}

TEST_F(WCHTTPRequestCacheTest, PolicyThreeAnswersFromTheStoredCopyWithoutContactingTheServer)
{
    publishForCache("offline.txt", hookBytes("stored photo"));
    const std::string address = httpURL("/logged/offline.txt");
    auto first = fetch(address, 3);
    ASSERT_EQ(bodyOf(*first), "stored photo");
    EXPECT_FALSE(first->didUseCachedResponse()) << "nothing stored yet: the server answers";
    ASSERT_EQ(loggedRequestsFor("/logged/offline.txt").size(), 1u);
    publishForCache("offline.txt", hookBytes("changed on the server"));
    delegate->calls.clear();

    auto second = fetch(address, 3);
    EXPECT_EQ(loggedRequestsFor("/logged/offline.txt").size(), 1u) << "nginx saw no second request";
    EXPECT_TRUE(second->complete());
    EXPECT_EQ(second->responseStatusCode(), 200);
    EXPECT_EQ(bodyOf(*second), "stored photo");
    EXPECT_TRUE(second->didUseCachedResponse());
    EXPECT_EQ(second->contentLength(), 12u);
    EXPECT_EQ(second->responseHeaders()->value("Content-Type"), "text/plain");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"finished"});
}

TEST_F(WCHTTPRequestCacheTest, PolicyTwoRevalidatesAndUsesTheStoredCopyOnlyWhileTheServerAgrees)
{
    publishForCache("revalidated.txt", hookBytes("version one"), 1'700'000'000);
    const std::string address = httpURL("/logged/revalidated.txt");
    auto first = fetch(address, 0);
    EXPECT_EQ(first->cachePolicy(), 2) << "policy 0 becomes the cache's default";
    const auto stored = cache->cachedHeadersForRequest(*first);
    ASSERT_TRUE(stored);
    const std::string etag = (*stored)["ETag"].string();
    const std::string lastModified = (*stored)["Last-Modified"].string();

    auto unchanged = fetch(address, 2);
    auto lines = loggedRequestsFor("/logged/revalidated.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GET /logged/revalidated.txt 200 \"\" \"\"");
    EXPECT_EQ(lines[1], "GET /logged/revalidated.txt 304 \"" + etag + "\" \"" + lastModified + "\"");
    EXPECT_EQ(unchanged->responseStatusCode(), 200) << "not the server's 304";
    EXPECT_EQ(bodyOf(*unchanged), "version one");
    EXPECT_TRUE(unchanged->didUseCachedResponse());
    EXPECT_FALSE(WCHTTPRequest::isNetworkInUse()) << "the connection answered for is let go";
    for (const auto& record : WCHTTPRequest::connectionPool())
        EXPECT_FALSE(record->request) << "no connection stays held for a finished request";

    publishForCache("revalidated.txt", hookBytes("version two!"), 1'700'000'600);
    calls->clear();
    auto changed = fetch(address, 2);
    EXPECT_EQ(loggedRequestsFor("/logged/revalidated.txt").back().substr(0, 32), "GET /logged/revalidated.txt 200 ");
    EXPECT_EQ(bodyOf(*changed), "version two!") << "the fresh response is used";
    EXPECT_FALSE(changed->didUseCachedResponse());
    EXPECT_NE(std::find(calls->begin(), calls->end(), "remove"), calls->end()) << "the stale copy is dropped";
    EXPECT_EQ(storedBody(address), hookBytes("version two!")) << "and the fresh one kept in its place";
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finished", "finished", "finished"}));
}

TEST_F(WCHTTPRequestCacheTest, AnAnswerCutShortByTheStoredCopyTakesItsConnectionAlong)
{
    // nginx answers this one in full every time, with the same validators.
    const std::string address = httpURL("/fixed-validators");
    auto first = fetch(address, 2);
    ASSERT_EQ(bodyOf(*first), std::string(200'000, 'v'));
    auto second = fetch(address, 2);
    EXPECT_TRUE(second->didUseCachedResponse());
    EXPECT_EQ(bodyOf(*second), std::string(200'000, 'v'));

    auto next = WCHTTPRequest::requestWithURL(url(httpURL("/host")));
    next->startSynchronous();
    EXPECT_FALSE(next->error());
    EXPECT_EQ(bodyOf(*next), "127.0.0.1") << "not the rest of the body left unread";
    EXPECT_NE(next->connectionID(), second->connectionID()) << "a connection stopped mid-body is not handed on";
}

TEST_F(WCHTTPRequestCacheTest, AServersNotModifiedKeepsACopyTheCacheCallsTooOld)
{
    publishForCache("aged.txt", hookBytes("still good"));
    const std::string address = httpURL("/files/aged.txt");
    auto first = cachedRequest(address, 2);
    first->setSecondsToCache(60);
    first->startSynchronous();
    now = kCacheHookNow.addingTimeInterval(61);
    ASSERT_FALSE(cache->isCachedDataCurrentForRequest(*WCHTTPRequest::requestWithURL(url(address))));

    auto revalidated = fetch(address, 2);
    EXPECT_EQ(revalidated->responseStatusCode(), 200) << "no empty 304 for a plain GET";
    EXPECT_EQ(bodyOf(*revalidated), "still good");
    EXPECT_TRUE(revalidated->didUseCachedResponse());
    EXPECT_EQ(storedBody(address), hookBytes("still good"));
}

TEST_F(WCHTTPRequestCacheTest, AChallengeBeforeTheNotModifiedLeavesTheStoredCopyInPlace)
{
    publishForCache("guarded.txt", hookBytes("behind a password"));
    const std::string address = httpURL("/guarded/guarded.txt");
    const auto withCredentials = [&] {
        auto request = cachedRequest(address, 2);
        request->setUseSessionPersistence(false);
        request->setShouldPresentCredentialsBeforeChallenge(false);
        request->setUsername("photographer");
        request->setPassword("secret");
        request->startSynchronous();
        return request;
    };
    auto first = withCredentials();
    ASSERT_EQ(bodyOf(*first), "behind a password");
    ASSERT_TRUE(storedBody(address));

    auto second = withCredentials();
    const auto lines = loggedRequestsFor("/guarded/guarded.txt");
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[2].substr(0, 29), "GET /guarded/guarded.txt 401 ") << "the challenge";
    EXPECT_EQ(lines[3].substr(0, 29), "GET /guarded/guarded.txt 304 ") << "the answer with credentials";
    EXPECT_FALSE(second->error());
    EXPECT_EQ(second->responseStatusCode(), 200) << "not the server's 304";
    EXPECT_EQ(bodyOf(*second), "behind a password");
    EXPECT_TRUE(second->didUseCachedResponse());
    EXPECT_EQ(storedBody(address), hookBytes("behind a password"));
}

TEST_F(WCHTTPRequestCacheTest, ARedirectDoesNotCarryTheValidatorsOfTheAddressItLeaves)
{
    // The address now redirects to a file whose validators match its old
    // copy: the target has no copy of its own to be confirmed.
    publishForCache("moved.txt", hookBytes("the new home"));
    auto target = fetch(httpURL("/files/moved.txt"), 1);
    ASSERT_FALSE(storedBody(httpURL("/files/moved.txt")));
    const std::string address = httpURL("/redirect/307-cached");
    storeAnswer(address, "the old home", *target->responseHeaders());

    auto request = fetch(address, 2);
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(bodyOf(*request), "the new home");
    EXPECT_FALSE(request->didUseCachedResponse());
}

TEST_F(WCHTTPRequestCacheTest, APostNeverConsultsOrFillsTheCache)
{
    const std::string address = httpURL("/method");
    storeAnswer(address, "a stored answer");
    calls->clear();
    auto post = cachedRequest(address, 3);
    post->appendPostData(hookBytes("form"));
    post->startSynchronous();
    EXPECT_EQ(bodyOf(*post), "POST form");
    EXPECT_FALSE(post->didUseCachedResponse());
    EXPECT_TRUE(post->downloadCache().expired());
    EXPECT_TRUE(calls->empty()) << calls->front();
}

TEST_F(WCHTTPRequestCacheTest, PolicyFourStandsInForAFailedLoadButNotForACancelledOne)
{
    const std::string down = closedPortURL("/photo");
    storeAnswer(down, "kept for a bad day");
    auto failed = fetch(down, 4);
    EXPECT_FALSE(failed->error());
    EXPECT_EQ(failed->responseStatusCode(), 200);
    EXPECT_EQ(bodyOf(*failed), "kept for a bad day");
    EXPECT_TRUE(failed->didUseCachedResponse());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"finished"});

    auto unstored = fetch(closedPortURL("/other"), 4);
    EXPECT_EQ(errorCode(*unstored), WCConnectionFailureErrorType) << "nothing to stand in";

    delegate->calls.clear();
    auto cancelled = cachedRequest(down, 4);
    cancelled->cancel();
    cancelled->startSynchronous();
    EXPECT_EQ(errorCode(*cancelled), WCRequestCancelledErrorType);
    EXPECT_FALSE(cancelled->didUseCachedResponse());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"failed 4"});
}

TEST_F(WCHTTPRequestCacheTest, PolicyFourStandsInForATimedOutLoad)
{
    auto silent = testing_support::PythonResponder::start("silent");
    const std::string address = "http://127.0.0.1:" + std::to_string(silent->port) + "/photo";
    storeAnswer(address, "kept for a slow day");
    auto request = WCHTTPRequest::requestWithURL(url(address), cache, 4);
    request->setTimeOutSeconds(10);
    auto clock = std::make_shared<fnd::ManualClock>();
    WorkerRun run(request, clock);
    const auto asked = [&] {
        std::ifstream file(silent->folder + "/requests");
        return file.peek() != std::ifstream::traits_type::eof();
    };
    ASSERT_TRUE(fnd::RunLoop::current().runUntil(asked, 20));
    clock->advance(10.25);
    run.loop().wake();
    ASSERT_TRUE(run.waitUntilDone());
    EXPECT_FALSE(request->error());
    EXPECT_EQ(bodyOf(*request), "kept for a slow day") << "the dropped load does not take the stored copy with it";
    EXPECT_TRUE(request->didUseCachedResponse());
}

TEST_F(WCHTTPRequestCacheTest, WithADownloadDestinationTheStoredBodysPathReplacesIt)
{
    const std::string address = closedPortURL("/photo.jpg");
    storeAnswer(address, "stored jpeg");
    const std::string destination = testing_support::makeTempFolder("cached-download") + "/photo.jpg";
    auto request = cachedRequest(address, 3);
    request->setDownloadDestinationPath(destination);
    request->startSynchronous();
    const auto storedPath = cache->pathToCachedResponseDataForRequest(*request);
    ASSERT_TRUE(storedPath);
    EXPECT_EQ(request->downloadDestinationPath(), storedPath);
    EXPECT_EQ(fnd::FileManager::readFile(*request->downloadDestinationPath()).value(), hookBytes("stored jpeg"));
    EXPECT_FALSE(request->rawResponseData());
    EXPECT_FALSE(fnd::FileManager::fileExists(destination));
    EXPECT_EQ(request->contentLength(), 11u);
}

TEST_F(WCHTTPRequestCacheTest, TheServersResponseIsStoredOnlyWhereItAllows)
{
    publishForCache("kept.txt", hookBytes("body"));
    struct Case {
        const char* what;
        std::string address;
        bool stored;
        int policy = 2;
    };
    const Case cases[] = {
        {"a plain 200", httpURL("/files/kept.txt"), true},
        {"not found", httpURL("/files/missing.txt"), false},
        {"a failed request", closedPortURL("/kept.txt"), false},
        {"no-store", httpURL("/cache-control/no-store/kept.txt"), false},
        {"no-cache, no-store", httpURL("/cache-control/no-cache,%20no-store/kept.txt"), false},
        {"Pragma: no-cache", httpURL("/pragma/no-cache/kept.txt"), false},
        {"policy 1", httpURL("/files/kept.txt?policy=1"), false, 1},
    };
    for (const Case& c : cases) {
        auto request = fetch(c.address, c.policy);
        EXPECT_EQ(storedBody(c.address).has_value(), c.stored) << c.what;
    }
    auto checked = fetch(httpURL("/cache-control/no-cache,%20no-store/kept.txt"), 2);
    EXPECT_EQ(checked->responseHeaders()->value("Cache-Control"), "no-cache, no-store") << "what nginx sent";
}

TEST_F(WCHTTPRequestCacheTest, TheServersMaxAgeAmongOtherDirectivesLimitsTheCopy)
{
    publishForCache("public.txt", hookBytes("for a minute"));
    const std::string address = httpURL("/cache-control/public,%20max-age=60/public.txt");
    auto request = fetch(address, 2);
    ASSERT_EQ(request->responseHeaders()->value("Cache-Control"), "public, max-age=60");
    auto later = WCHTTPRequest::requestWithURL(url(address));
    now = kCacheHookNow.addingTimeInterval(59);
    EXPECT_TRUE(cache->isCachedDataCurrentForRequest(*later));
    now = kCacheHookNow.addingTimeInterval(61);
    EXPECT_FALSE(cache->isCachedDataCurrentForRequest(*later));
}

TEST_F(WCHTTPRequestCacheTest, AGzipResponseIsStoredDecodedAndServedSoLater)
{
    const fnd::Data photo = hookBytes("a photo that came compressed");
    publishForCache("compressed.txt", *WCHTTPRequest::compressData(photo));
    const std::string address = httpURL("/gzip/compressed.txt");
    auto first = fetch(address, 2);
    ASSERT_TRUE(first->isResponseCompressed());
    const std::string key = WCDownloadCache::keyForRequest(*first);
    auto headerFile = fnd::PropertyList::propertyListWithContentsOfFile(*cache->storagePath() + "/SessionStore/" + key +
                                                                        ".cachedheaders");
    ASSERT_TRUE(headerFile);
    EXPECT_FALSE(headerFile->contains("Content-Encoding"));
    EXPECT_EQ(storedBody(address), photo);

    auto offline = fetch(address, 3);
    EXPECT_TRUE(offline->didUseCachedResponse());
    EXPECT_FALSE(offline->isResponseCompressed());
    EXPECT_EQ(offline->responseData(), photo);
    EXPECT_EQ(offline->contentLength(), photo.size()) << "the length of the body handed over";
}

TEST_F(WCHTTPRequestCacheTest, ABodyTheDelegateTookIsNotStoredEmpty)
{
    class BodyTaker final : public WCHTTPRequestDelegate {
    public:
        void requestDidReceiveData(WCHTTPRequest&, const fnd::Data& data) override
        {
            body.insert(body.end(), data.begin(), data.end());
        }
        bool respondsToRequestDidReceiveData() const override { return true; }
        fnd::Data body;
    };
    publishForCache("streamed.txt", hookBytes("went to the delegate"));
    const std::string address = httpURL("/files/streamed.txt");
    auto taker = std::make_shared<BodyTaker>();
    auto request = cachedRequest(address, 2);
    request->setDelegate(taker);
    request->startSynchronous();
    EXPECT_EQ(taker->body, hookBytes("went to the delegate"));
    EXPECT_FALSE(storedBody(address));
}

// The download cache returns its failures; a cache a caller writes may still
// throw, and the request ends failed instead of the exception leaving it.
TEST_F(WCHTTPRequestCacheTest, AnExceptionOfACallersOwnCacheWhileBuildingFailsTheRequestWithCodeTen)
{
    class BlockedCache final : public WCDownloadCache {
    public:
        std::optional<fnd::Value> cachedHeadersForRequest(WCHTTPRequest&) override
        {
            throw fnd::Exception(fnd::Exception::kInternalInconsistencyException, "the caller's cache is closed");
        }
    };
    auto blocked = std::make_shared<BlockedCache>();
    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/files/kept.txt")), blocked, 2);
    request->startSynchronous();
    ASSERT_EQ(errorCode(*request), WCUnhandledExceptionError);
    EXPECT_EQ(errorText(*request), fnd::Exception::kInternalInconsistencyException);
    EXPECT_EQ(request->error()->userInfo[kWCLocalizedFailureReasonKey].string(), "the caller's cache is closed");
    EXPECT_TRUE(request->complete());
}

}  // namespace
