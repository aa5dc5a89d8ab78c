#pragma once

// What the transfer tests share: the fake service with a fresh reply cache,
// and what one transfer reported.

#include "facebook/cache/FCDataDiskCache.h"
#include "facebook/core/FCSettings.h"
#include "facebook/transfers/FCURLConnection.h"
#include "facebook/transfers/VTDownload.h"

#include "support/loopback/FacebookFakeService.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace transfer_test {

using testing_support::FacebookFakeService;

inline std::string text(const fnd::Data& data) { return std::string(data.begin(), data.end()); }

inline bool runUntil(const std::function<bool()>& condition) { return fnd::RunLoop::current().runUntil(condition, 30); }

// Everything one transfer reported, and where.
struct Outcome {
    int calls = 0;
    std::optional<fnd::Error> error;
    std::optional<net::HTTPURLResponse> response;
    std::optional<fnd::Data> data;
    bool cancelled = false;
    std::thread::id thread;
};

inline FCURLConnection::Handler recordInto(Outcome& outcome)
{
    return [&outcome](FCURLConnection&, const std::optional<fnd::Error>& error,
                      const std::optional<net::HTTPURLResponse>& response, const fnd::Data* data) {
        ++outcome.calls;
        outcome.error = error;
        outcome.response = response;
        if (data)
            outcome.data = *data;
        outcome.thread = std::this_thread::get_id();
    };
}

inline VTDownload::Callback recordDownloadInto(Outcome& outcome)
{
    return [&outcome](VTDownload&, const fnd::Data* data, const std::optional<fnd::Error>& error, bool cancelled) {
        ++outcome.calls;
        outcome.error = error;
        if (data)
            outcome.data = *data;
        outcome.cancelled = cancelled;
        outcome.thread = std::this_thread::get_id();
    };
}

inline net::URLRequest requestFor(const std::string& url, double timeout = 20)
{
    net::URLRequest request(*fnd::URL::parse(url));
    request.setTimeoutInterval(timeout);
    return request;
}

// Waits until the shared cache has written what it was given, then lets it
// go, as a quit would: the next use opens the index again over the folder.
inline void closeSharedCache()
{
    auto cache = FCDataDiskCache::sharedCache();
    std::shared_ptr<fnd::DispatchQueue> databaseQueue;
    if (cache->cacheIndex()) {
        databaseQueue = cache->cacheIndex()->databaseQueue();
        databaseQueue->sync([] {});
    }
    cache->fileQueue()->sync([] {});
    cache.reset();
    FCDataDiskCache::resetSharedCacheForTesting();
    if (databaseQueue)
        databaseQueue->sync([] {});
}

// The fake service running, an empty reply cache and the suffixes of the
// fake's settings; logging off again afterwards.
class TransferTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = FacebookFakeService::start();
        closeSharedCache();
        (void)fnd::FileManager::removeItem(
            fnd::Paths::appendingPathComponent(fnd::Paths::cachesDirectory(), FCDataDiskCache::kFolderName));
        FCURLConnection::resetCDNSuffixesForTesting();
    }
    void TearDown() override
    {
        FCSettings::setLoggingBehavior({});
        closeSharedCache();
        fake.reset();
        FCURLConnection::resetCDNSuffixesForTesting();
    }

    std::string photoURL() const
    {
        return fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kPhotoPath);
    }
    std::string objectURL() const
    {
        return fake->url(FacebookFakeService::kObjectCDNName, FacebookFakeService::kObjectPath);
    }

    // A transfer run to its end on this thread's loop.
    Outcome fetch(const net::URLRequest& request, bool skipRoundtripIfCached = false)
    {
        Outcome outcome;
        FCURLConnection::connectionWithRequest(request, skipRoundtripIfCached, recordInto(outcome));
        EXPECT_TRUE(runUntil([&] { return outcome.calls > 0; })) << fake->log();
        return outcome;
    }
    Outcome fetch(const std::string& url, bool skipRoundtripIfCached = false)
    {
        return fetch(requestFor(url), skipRoundtripIfCached);
    }
    Outcome downloadToEnd(const std::string& url)
    {
        Outcome outcome;
        auto download = VTDownload::downloadWithURL(url, recordDownloadInto(outcome));
        download->start();
        EXPECT_TRUE(runUntil([&] { return outcome.calls > 0; })) << fake->log();
        return outcome;
    }

    std::unique_ptr<FacebookFakeService> fake;
};

}  // namespace transfer_test
