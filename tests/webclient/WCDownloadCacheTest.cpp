#include "webclient/WCDownloadCache.h"
#include "webclient/WCHTTPRequest.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

using fnd::FileManager;

const fnd::Date kFetchDate = fnd::Date::fromTimeIntervalSince1970(1'800'000'000);

fnd::Data cacheBytes(std::string_view text) { return fnd::Data(text.begin(), text.end()); }

// A finished GET as the engine leaves it: status, headers and body in memory.
std::shared_ptr<WCHTTPRequest> finishedRequest(std::string_view url, net::HTTPHeaderFields headers = {},
                                               std::string_view body = "photo bytes", int status = 200)
{
    auto request = WCHTTPRequest::requestWithURL(fnd::URL::parse(url));
    request->setResponseStatusCode(status);
    request->setResponseHeaders(std::move(headers));
    request->setRawResponseData(std::make_shared<fnd::Data>(cacheBytes(body)));
    return request;
}

net::HTTPHeaderFields cacheHeaders(std::initializer_list<net::HTTPHeaderFields::Field> fields)
{
    net::HTTPHeaderFields headers;
    for (const auto& [name, value] : fields)
        headers.add(name, value);
    return headers;
}

unsigned modeOf(const std::string& path) { return FileManager::attributesOfItem(path)->posixPermissions; }

class DownloadCache : public testing::Test {
protected:
    void SetUp() override
    {
        cache.setDateSource([this] { return now; });
        cache.setStoragePath(root);
    }

    std::string storeFile(std::string_view store, const WCHTTPRequest& request, std::string_view extension) const
    {
        return root + "/" + std::string(store) + "/" + WCDownloadCache::keyForRequest(request) + "." +
            std::string(extension);
    }

    // Whether both lookups find the request's entry.
    bool isStored(WCHTTPRequest& request)
    {
        return cache.cachedHeadersForRequest(request).has_value() && cache.cachedResponseDataForRequest(request);
    }

    std::string root = testing_support::makeTempFolder("download-cache");
    fnd::Date now = kFetchDate;
    WCDownloadCache cache;
};

TEST(DownloadCacheKeys, AreTheUpperCaseMD5OfTheURL)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://a.test/photo?x=1", "F3BBE1D6C20F885E981A37D57B198F58"},
        {"http://a.test/photo?x=2", "07F9A81FC32D6B1F2B28FE76F5ED0570"},
    };
    for (const auto& [url, key] : cases) {
        EXPECT_EQ(WCDownloadCache::keyForRequest(*WCHTTPRequest::requestWithURL(fnd::URL::parse(url))), key) << url;
    }
}

TEST(DownloadCacheDates, AreRFC1123InGMTFromOneSharedFormatter)
{
    const fnd::Date date = fnd::Date::fromTimeIntervalSince1970(784111777);
    EXPECT_EQ(WCDownloadCache::rfc1123DateFormatter().stringFromDate(date), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(&WCDownloadCache::rfc1123DateFormatter(), &WCDownloadCache::rfc1123DateFormatter());
}

TEST(DownloadCacheShared, IsMadeOnceInTheTemporaryFolderEvenByRacingCalls)
{
    std::shared_ptr<WCDownloadCache> first, second;
    std::thread a([&] { first = WCDownloadCache::sharedCache(); });
    std::thread b([&] { second = WCDownloadCache::sharedCache(); });
    a.join();
    b.join();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->storagePath(),
              fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), "WCHTTPRequestCache"));
}

TEST_F(DownloadCache, PolicyZeroStandsForRevalidate)
{
    EXPECT_EQ(cache.defaultCachePolicy(), 2);
    cache.setDefaultCachePolicy(3);
    EXPECT_EQ(cache.defaultCachePolicy(), 3);
    cache.setDefaultCachePolicy(0);
    EXPECT_EQ(cache.defaultCachePolicy(), 2);
}

TEST_F(DownloadCache, StoresHeadersAndBodyInTheStoreOfTheStoragePolicyInPrivateFolders)
{
    for (const char* folder : {"", "/SessionStore", "/PermanentStore"})
        EXPECT_EQ(modeOf(root + folder), 0700u) << folder;

    for (int storagePolicy : {0, 1}) {
        const std::string store = storagePolicy == 0 ? "SessionStore" : "PermanentStore";
        auto request =
            finishedRequest("http://a.test/photo?x=" + std::to_string(storagePolicy),
                            cacheHeaders({{"Expires", "Thu, 01 Jan 2099 00:00:00 GMT"}, {"ETag", "\"v1\""}}));
        request->setCacheStoragePolicy(storagePolicy);
        cache.storeResponseForRequest(*request, 60);

        auto stored = fnd::PropertyList::propertyListWithContentsOfFile(storeFile(store, *request, "cachedheaders"));
        ASSERT_TRUE(stored) << store;
        EXPECT_EQ((*stored)["Cache-Control"].string(), "max-age=60");
        EXPECT_FALSE(stored->contains("Expires"));
        EXPECT_EQ((*stored)["ETag"].string(), "\"v1\"");
        EXPECT_EQ((*stored)["X-WCHTTPRequest-Fetch-date"].string(),
                  WCDownloadCache::rfc1123DateFormatter().stringFromDate(kFetchDate));
        EXPECT_EQ(FileManager::readFile(storeFile(store, *request, "cacheddata")).value(), cacheBytes("photo bytes"));
        EXPECT_EQ(cache.pathToCachedResponseDataForRequest(*request), storeFile(store, *request, "cacheddata"));
        EXPECT_EQ(modeOf(storeFile(store, *request, "cacheddata")), 0600u);
    }
}

TEST_F(DownloadCache, AMaximumAgeEndsTheCopyWhereverItComesFrom)
{
    // (what the server sent, the age the engine asks for)
    const std::pair<net::HTTPHeaderFields, double> cases[] = {
        {cacheHeaders({}), 60},
        {cacheHeaders({{"Cache-Control", "max-age=3600"}}), 60},
        {cacheHeaders({{"Cache-Control", "public, max-age=60"}}), 0},
        {cacheHeaders({{"Cache-Control", "public"}, {"cache-control", "Max-Age=\"60\""}}), 0},
    };
    for (const auto& [headers, maxAge] : cases) {
        auto request = finishedRequest("http://a.test/aged", headers);
        cache.storeResponseForRequest(*request, maxAge);
        auto fresh = WCHTTPRequest::requestWithURL(request->url());
        now = kFetchDate.addingTimeInterval(59);
        EXPECT_TRUE(cache.isCachedDataCurrentForRequest(*fresh)) << maxAge;
        now = kFetchDate.addingTimeInterval(61);
        EXPECT_FALSE(cache.isCachedDataCurrentForRequest(*fresh)) << maxAge;
        now = kFetchDate;
    }
}

TEST_F(DownloadCache, KeepsNothingTheServerOrThePolicyForbids)
{
    struct Case {
        const char* what;
        net::HTTPHeaderFields headers;
        int status = 200;
        int requestPolicy = 0;
        int defaultPolicy = 2;
        bool failed = false;
    };
    const Case cases[] = {
        {"not found", {}, 404},
        {"not modified", {}, 304},
        {"failed", {}, 200, 0, 2, true},
        {"no-store", cacheHeaders({{"Cache-Control", "no-store"}})},
        {"a list", cacheHeaders({{"Cache-Control", "no-cache, no-store"}})},
        {"upper case, late in the list", cacheHeaders({{"Cache-Control", "public, max-age=60, NO-STORE"}})},
        {"second field", cacheHeaders({{"Cache-Control", "public"}, {"Cache-Control", "no-cache"}})},
        {"pragma", cacheHeaders({{"Pragma", "no-cache"}})},
        {"request policy 1", {}, 200, 1},
        {"default policy 1", {}, 200, 0, 1},
    };
    for (const Case& c : cases) {
        auto request = finishedRequest("http://a.test/refused", c.headers, "body", c.status);
        request->setCachePolicy(c.requestPolicy);
        if (c.failed)
            request->setError(fnd::Error::make("WCHTTPRequestErrorDomain", 1, "failed"));
        cache.setDefaultCachePolicy(c.defaultPolicy);
        cache.storeResponseForRequest(*request, 0);
        EXPECT_FALSE(isStored(*request)) << c.what;
        EXPECT_FALSE(FileManager::fileExists(storeFile("SessionStore", *request, "cacheddata"))) << c.what;
    }

    cache.setDefaultCachePolicy(2);
    cache.setShouldRespectCacheControlHeaders(false);
    auto ignored = finishedRequest("http://a.test/refused", cacheHeaders({{"Cache-Control", "no-store"}}));
    cache.storeResponseForRequest(*ignored, 0);
    EXPECT_TRUE(isStored(*ignored)) << "the server's wishes are ignored on request";
}

TEST_F(DownloadCache, BodiesAreStoredDecodedFromMemoryOrCopiedFromTheDownloadedFile)
{
    const fnd::Data photo = cacheBytes("the decoded photo");
    auto gzipped = finishedRequest("http://a.test/gzip", cacheHeaders({{"Content-Encoding", "gzip"}}));
    gzipped->setRawResponseData(std::make_shared<fnd::Data>(*WCHTTPRequest::compressData(photo)));
    cache.storeResponseForRequest(*gzipped, 0);
    EXPECT_EQ(cache.cachedResponseDataForRequest(*gzipped), photo);
    EXPECT_FALSE((*cache.cachedHeadersForRequest(*gzipped)).contains("Content-Encoding"));

    const std::string downloaded = testing_support::makeTempFolder("downloaded") + "/photo.jpg";
    ASSERT_TRUE(FileManager::writeFileAtomically(downloaded, photo));
    auto toFile = finishedRequest("http://a.test/file");
    toFile->setRawResponseData(nullptr);
    toFile->setDownloadDestinationPath(downloaded);
    cache.storeResponseForRequest(*toFile, 0);
    EXPECT_EQ(cache.cachedResponseDataForRequest(*toFile), photo);
    cache.storeResponseForRequest(*toFile, 0);
    EXPECT_EQ(cache.cachedResponseDataForRequest(*toFile), photo) << "a second copy replaces the first";
}

TEST_F(DownloadCache, AStoredCopyOfTheOtherStoreIsReplacedNotLeftToShadowTheNewOne)
{
    auto first = finishedRequest("http://a.test/moved", {}, "old");
    cache.storeResponseForRequest(*first, 0);
    auto second = finishedRequest("http://a.test/moved", {}, "new");
    second->setCacheStoragePolicy(1);
    cache.storeResponseForRequest(*second, 0);
    EXPECT_EQ(cache.cachedResponseDataForRequest(*second), cacheBytes("new"));
    EXPECT_FALSE(FileManager::fileExists(storeFile("SessionStore", *second, "cachedheaders")));
}

TEST_F(DownloadCache, CurrencyComparesValidatorsUnlessTheServerSaidNotModified)
{
    auto original =
        finishedRequest("http://a.test/validated",
                        cacheHeaders({{"ETag", "\"v1\""}, {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}));
    cache.storeResponseForRequest(*original, 0);

    struct Case {
        const char* what;
        net::HTTPHeaderFields fresh;
        int status;
        bool current;
    };
    const Case cases[] = {
        {"same validators", cacheHeaders({{"Etag", "\"v1\""}, {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}), 200,
         true},
        {"another Etag", cacheHeaders({{"Etag", "\"v2\""}, {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}), 200,
         false},
        {"no Last-Modified", cacheHeaders({{"Etag", "\"v1\""}}), 200, false},
        {"304 skips the comparison", cacheHeaders({{"Etag", "\"v2\""}}), 304, true},
    };
    for (const Case& c : cases) {
        auto fresh = finishedRequest("http://a.test/validated", c.fresh, "", c.status);
        EXPECT_EQ(cache.isCachedDataCurrentForRequest(*fresh), c.current) << c.what;
    }
    auto unasked = WCHTTPRequest::requestWithURL(original->url());
    EXPECT_TRUE(cache.isCachedDataCurrentForRequest(*unasked)) << "before any response";
}

TEST_F(DownloadCache, AnExpiresInThePastOrNotADateEndsTheCopy)
{
    const std::pair<const char*, bool> cases[] = {
        {"Thu, 01 Jan 2099 00:00:00 GMT", true},
        {"Sun, 06 Nov 1994 08:49:37 GMT", false},
        {"0", false},
    };
    for (const auto& [expires, current] : cases) {
        auto request = finishedRequest("http://a.test/expiring", cacheHeaders({{"Expires", expires}}));
        cache.storeResponseForRequest(*request, 0);
        EXPECT_EQ(cache.isCachedDataCurrentForRequest(*WCHTTPRequest::requestWithURL(request->url())), current)
            << expires;
    }
}

TEST_F(DownloadCache, RemovingAnEntryLeavesNothingToFind)
{
    auto request = finishedRequest("http://a.test/photo?x=1");
    auto neighbour = finishedRequest("http://a.test/photo?x=2");
    cache.storeResponseForRequest(*request, 0);
    cache.storeResponseForRequest(*neighbour, 0);
    cache.removeCachedDataForRequest(*request);
    EXPECT_FALSE(cache.cachedHeadersForRequest(*request));
    EXPECT_FALSE(cache.pathToCachedResponseDataForRequest(*request));
    EXPECT_FALSE(cache.isCachedDataCurrentForRequest(*request));
    EXPECT_TRUE(isStored(*neighbour));
}

TEST_F(DownloadCache, SettingThePathAndClearingTheSessionEmptyOnlyTheSessionStore)
{
    auto session = finishedRequest("http://a.test/session");
    auto permanent = finishedRequest("http://a.test/permanent");
    permanent->setCacheStoragePolicy(1);
    const std::string stranger = root + "/SessionStore/notes.txt";
    ASSERT_TRUE(FileManager::writeFileAtomically(stranger, "not the cache's"));

    cache.storeResponseForRequest(*session, 0);
    cache.storeResponseForRequest(*permanent, 0);
    ASSERT_TRUE(cache.setStoragePath(root));
    EXPECT_FALSE(isStored(*session));
    EXPECT_TRUE(isStored(*permanent));
    EXPECT_TRUE(FileManager::fileExists(stranger)) << "files the cache did not write stay";

    auto shared = std::make_shared<WCDownloadCache>();
    ASSERT_TRUE(shared->setStoragePath(root));
    shared->storeResponseForRequest(*session, 0);
    WCHTTPRequest::setDefaultCache(shared);
    EXPECT_TRUE(WCHTTPRequest::clearSession());
    WCHTTPRequest::setDefaultCache(nullptr);
    EXPECT_FALSE(isStored(*session));
    EXPECT_TRUE(isStored(*permanent));

    ASSERT_TRUE(cache.clearCachedResponsesForStoragePolicy(1));
    EXPECT_FALSE(isStored(*permanent));
}

TEST_F(DownloadCache, ThreadsStoringAndReadingOneURLNeverSeeHalfAnEntry)
{
    const std::string bodies[] = {std::string(4096, 'a'), std::string(8192, 'b')};
    std::atomic<bool> torn = false;
    std::vector<std::thread> threads;
    for (int writer = 0; writer < 2; ++writer)
        threads.emplace_back([&, writer] {
            auto request = finishedRequest("http://a.test/busy", cacheHeaders({{"ETag", bodies[writer].substr(0, 1)}}),
                                           bodies[writer]);
            for (int round = 0; round < 10; ++round)
                cache.storeResponseForRequest(*request, 0);
        });
    threads.emplace_back([&] {
        auto reader = WCHTTPRequest::requestWithURL(fnd::URL::parse("http://a.test/busy"));
        for (int round = 0; round < 40; ++round) {
            std::lock_guard whole(cache.accessLock());
            const auto headers = cache.cachedHeadersForRequest(*reader);
            const auto body = cache.cachedResponseDataForRequest(*reader);
            if (headers && body && (*headers)["ETag"].string() != std::string(1, static_cast<char>(body->front())))
                torn = true;
        }
    });
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(torn) << "headers of one response beside the body of another";
    EXPECT_TRUE(cache.cachedResponseDataForRequest(*finishedRequest("http://a.test/busy")));
}

TEST_F(DownloadCache, FolderAndFileFailuresAreReturnedAsNamedErrorsAndLoggedWhereNobodyAsks)
{
    const auto failure = [](const fnd::Result<void>& result) -> std::pair<int64_t, std::string> {
        if (result)
            return {};
        EXPECT_EQ(result.error().domain, kWCDownloadCacheErrorDomain);
        return {result.error().code, result.error().localizedDescription()};
    };
    const auto code = [](WCDownloadCacheError error) { return static_cast<int64_t>(error); };

    const std::string blocked = testing_support::makeTempFolder("blocked");
    ASSERT_TRUE(FileManager::writeFileAtomically(blocked + "/SessionStore", "a plain file"));
    WCDownloadCache other;
    EXPECT_EQ(failure(other.setStoragePath(blocked)),
              std::make_pair(code(WCDownloadCacheError::FileExistsAtCachePath),
                             "Cannot create a directory for the cache at '" + blocked +
                                 "/SessionStore', because a file already exists"));

    const std::string orphan = root + "/missing/parent";
    const auto [orphanCode, orphanText] = failure(other.setStoragePath(orphan));
    EXPECT_EQ(orphanCode, code(WCDownloadCacheError::FailedToCreateCacheDirectory));
    EXPECT_EQ(orphanText.rfind("Failed to create a directory for the cache at '" + orphan + "': ", 0), 0u)
        << orphanText << " (and then the file system's reason)";

    auto stuck = finishedRequest("http://a.test/stuck");
    cache.storeResponseForRequest(*stuck, 0);
    auto previous = FileManager::setRemoveItemHookForTesting([](const std::string&) { return EACCES; });
    const auto refused = failure(cache.clearCachedResponsesForStoragePolicy(0));
    testing_support::LogCapture log;
    cache.removeCachedDataForRequest(*stuck);
    FileManager::setRemoveItemHookForTesting(previous);
    EXPECT_EQ(refused,
              std::make_pair(code(WCDownloadCacheError::FailedToRemoveCacheFile),
                             "Failed to remove cached data at path '" + root + "/SessionStore'"));
    // Removing one entry has no caller to tell: each file left behind is a line.
    EXPECT_EQ(log.count("download cache: "), 2u) << log.text();
    EXPECT_TRUE(log.contains(storeFile("SessionStore", *stuck, "cachedheaders"))) << log.text();
    bool lockIsFree = false;
    std::thread([&] {
        lockIsFree = cache.accessLock().tryLock();
        if (lockIsFree)
            cache.accessLock().unlock();
    }).join();
    EXPECT_TRUE(lockIsFree) << "the lock is released with the failure";
}

}  // namespace
