#pragma once

#include "foundation/Date.h"
#include "foundation/DateFormatter.h"
#include "foundation/Error.h"
#include "foundation/RecursiveLock.h"
#include "webclient/WCHTTPRequestDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Keeps responses of GET requests on disk, each as a property list of its
// headers ("<key>.cachedheaders") and its decoded body ("<key>.cacheddata"),
// in "SessionStore" (storage policy 0, emptied whenever the storage path is
// set and when the request engine clears its session) or "PermanentStore"
// (any other storage policy, emptied only on request). The folders hold
// private replies, so they are made readable by the owner alone.
//
// Every operation holds `accessLock`, so one cache serves any thread. Setting
// the path and emptying a store return their file-system failures, as errors
// of kWCDownloadCacheErrorDomain; storing and removing an entry log theirs
// (the entry is then not kept, or found stale later).
inline constexpr const char* kWCDownloadCacheErrorDomain = "WCDownloadCacheErrorDomain";
enum class WCDownloadCacheError : int64_t {
    FileExistsAtCachePath = 1,
    FailedToCreateCacheDirectory = 2,
    FailedToTraverseCacheDirectory = 3,
    FailedToRemoveCacheFile = 4,
};

class WCDownloadCache : public WCCacheDelegate {
public:
    using DateSource = std::function<fnd::Date()>;

    WCDownloadCache() = default;

    // The process's cache, in "WCHTTPRequestCache" inside its temporary
    // folder; made on the first call, once even when threads race for it.
    static std::shared_ptr<WCDownloadCache> sharedCache();
    // The MD5 digest of the request URL's text, in upper-case hexadecimal.
    static std::string keyForRequest(const WCHTTPRequest& request);
    // Whether the response's "Cache-Control" and "Pragma" allow keeping it.
    static bool serverAllowsResponseCachingForRequest(const WCHTTPRequest& request);
    // "Sun, 06 Nov 1994 08:49:37 GMT"; one formatter shared by every thread.
    static const fnd::DateFormatter& rfc1123DateFormatter();

    int defaultCachePolicy() const override;
    void setDefaultCachePolicy(int policy);  // 0 stands for 2, revalidate
    std::optional<std::string> storagePath() const;
    fnd::Result<void> setStoragePath(const std::string& path);
    fnd::RecursiveLock& accessLock() const { return accessLock_; }
    bool shouldRespectCacheControlHeaders() const;
    void setShouldRespectCacheControlHeaders(bool respect);
    // Where "now" comes from for fetch dates and the currency test.
    void setDateSource(DateSource source);

    void storeResponseForRequest(WCHTTPRequest& request, double maxAge) override;
    std::optional<fnd::Value> cachedHeadersForRequest(WCHTTPRequest& request) override;
    std::optional<fnd::Data> cachedResponseDataForRequest(WCHTTPRequest& request) override;
    std::optional<std::string> pathToCachedResponseDataForRequest(WCHTTPRequest& request) override;
    bool isCachedDataCurrentForRequest(WCHTTPRequest& request) override;
    void removeCachedDataForRequest(WCHTTPRequest& request) override;
    fnd::Result<void> clearCachedResponsesForStoragePolicy(int storagePolicy) override;

private:
    std::optional<std::string> storeFolder(int storagePolicy) const;
    std::optional<std::string> cachedFile(const WCHTTPRequest& request, std::string_view extension) const;
    bool writeEntry(WCHTTPRequest& request, const std::string& folder, double maxAge);
    static void removeEntry(const std::string& folder, const std::string& key);

    int defaultCachePolicy_ = 2;
    std::optional<std::string> storagePath_;
    mutable fnd::RecursiveLock accessLock_{"WCDownloadCache"};
    bool shouldRespectCacheControlHeaders_ = true;
    DateSource dateSource_ = &fnd::Date::now;
};
