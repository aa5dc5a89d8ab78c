#include "webclient/WCDownloadCache.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "webclient/FRFlickrHelpers.h"
#include "webclient/WCDownloadCacheHeaders.h"
#include "webclient/WCHTTPRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace {

constexpr const char* kSessionStoreName = "SessionStore";
constexpr const char* kPermanentStoreName = "PermanentStore";
constexpr const char* kHeadersExtension = "cachedheaders";
constexpr const char* kDataExtension = "cacheddata";
constexpr const char* kFetchDateHeader = "X-WCHTTPRequest-Fetch-date";
// Folders and files of the cache hold private replies: the owner's alone.
constexpr unsigned kPrivateFolderPermissions = 0700;
constexpr unsigned kPrivateFilePermissions = 0600;

using CacheLockGuard = std::lock_guard<fnd::RecursiveLock>;

std::string cacheFilePath(std::string_view folder, std::string_view key, std::string_view extension)
{
    return fnd::Paths::appendingPathComponent(folder, std::string(key) + "." + std::string(extension));
}

// The copy appears whole or not at all: a reader never sees half a body.
fnd::Result<void> copyCacheFileAtomically(const std::string& from, const std::string& to)
{
    const std::string partial = to + ".partial";
    FND_TRY(fnd::FileManager::removeItemIfPresent(partial));
    FND_TRY(fnd::FileManager::copyItem(from, partial));
    if (std::rename(partial.c_str(), to.c_str()) != 0) {
        const fnd::Error failed = fnd::FileManager::errorForErrno(errno, to, true);
        fnd::logIfFailed(fnd::FileManager::removeItemIfPresent(partial), "download cache");
        return failed;
    }
    return {};
}

fnd::Error cacheError(WCDownloadCacheError code, std::string description)
{
    return fnd::Error::make(kWCDownloadCacheErrorDomain, static_cast<int64_t>(code), std::move(description));
}

// Makes one of the cache's folders, or says why it cannot be there.
fnd::Result<void> makeCacheFolder(const std::string& path)
{
    bool isDirectory = false;
    if (fnd::FileManager::fileExists(path, &isDirectory)) {
        if (isDirectory)
            return {};
        return cacheError(WCDownloadCacheError::FileExistsAtCachePath,
                          "Cannot create a directory for the cache at '" + path + "', because a file already exists");
    }
    const fnd::Result<void> made = fnd::FileManager::createDirectory(path, false, kPrivateFolderPermissions);
    if (!made)
        return cacheError(WCDownloadCacheError::FailedToCreateCacheDirectory,
                          "Failed to create a directory for the cache at '" + path +
                              "': " + made.error().localizedDescription());
    return {};
}

}  // namespace

std::shared_ptr<WCDownloadCache> WCDownloadCache::sharedCache()
{
    static const std::shared_ptr<WCDownloadCache> shared = [] {
        auto cache = std::make_shared<WCDownloadCache>();
        // Without its folders the cache keeps nothing, and requests go to the network.
        fnd::logIfFailed(cache->setStoragePath(fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(),
                                                                                  "WCHTTPRequestCache")),
                         "download cache");
        return cache;
    }();
    return shared;
}

std::string WCDownloadCache::keyForRequest(const WCHTTPRequest& request)
{
    const auto url = request.url();
    std::string key = FRMD5HexStringFromNSString(url ? url->absoluteString() : std::string());
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return key;
}

bool WCDownloadCache::serverAllowsResponseCachingForRequest(const WCHTTPRequest& request)
{
    const auto headers = request.responseHeaders();
    return !headers || WCHeadersAllowStoring(*headers);
}

const fnd::DateFormatter& WCDownloadCache::rfc1123DateFormatter()
{
    static const fnd::DateFormatter formatter = [] {
        fnd::DateFormatter made("EEE, dd MMM yyyy HH:mm:ss 'GMT'", fnd::DateFormatter::TimeZone::utc());
        made.setLocaleIdentifier("en_US_POSIX");
        return made;
    }();
    return formatter;
}

int WCDownloadCache::defaultCachePolicy() const
{
    CacheLockGuard guard(accessLock_);
    return defaultCachePolicy_;
}

void WCDownloadCache::setDefaultCachePolicy(int policy)
{
    CacheLockGuard guard(accessLock_);
    defaultCachePolicy_ = policy == 0 ? 2 : policy;
}

std::optional<std::string> WCDownloadCache::storagePath() const
{
    CacheLockGuard guard(accessLock_);
    return storagePath_;
}

fnd::Result<void> WCDownloadCache::setStoragePath(const std::string& path)
{
    CacheLockGuard guard(accessLock_);
    FND_TRY(clearCachedResponsesForStoragePolicy(0));
    storagePath_ = path;
    for (const std::string& folder : {path, fnd::Paths::appendingPathComponent(path, kSessionStoreName),
                                      fnd::Paths::appendingPathComponent(path, kPermanentStoreName)})
        FND_TRY(makeCacheFolder(folder));
    return clearCachedResponsesForStoragePolicy(0);
}

bool WCDownloadCache::shouldRespectCacheControlHeaders() const
{
    CacheLockGuard guard(accessLock_);
    return shouldRespectCacheControlHeaders_;
}

void WCDownloadCache::setShouldRespectCacheControlHeaders(bool respect)
{
    CacheLockGuard guard(accessLock_);
    shouldRespectCacheControlHeaders_ = respect;
}

void WCDownloadCache::setDateSource(DateSource source)
{
    CacheLockGuard guard(accessLock_);
    dateSource_ = std::move(source);
}

std::optional<std::string> WCDownloadCache::storeFolder(int storagePolicy) const
{
    if (!storagePath_)
        return std::nullopt;
    return fnd::Paths::appendingPathComponent(*storagePath_,
                                              storagePolicy == 0 ? kSessionStoreName : kPermanentStoreName);
}

void WCDownloadCache::storeResponseForRequest(WCHTTPRequest& request, double maxAge)
{
    CacheLockGuard guard(accessLock_);
    if (request.error() || !request.responseHeaders() || request.responseStatusCode() != 200)
        return;
    if (shouldRespectCacheControlHeaders_ && !serverAllowsResponseCachingForRequest(request))
        return;
    const int policy = request.cachePolicy() == 0 ? defaultCachePolicy_ : request.cachePolicy();
    const auto folder = storeFolder(request.cacheStoragePolicy());
    if (policy == 1 || !folder)
        return;
    // One copy per URL: an older one in the other store would shadow or
    // outlive this one.
    const auto otherFolder = storeFolder(request.cacheStoragePolicy() == 0 ? 1 : 0);
    removeEntry(*otherFolder, keyForRequest(request));
    if (!writeEntry(request, *folder, maxAge))
        removeEntry(*folder, keyForRequest(request));
}

bool WCDownloadCache::writeEntry(WCHTTPRequest& request, const std::string& folder, double maxAge)
{
    const std::string key = keyForRequest(request);
    net::HTTPHeaderFields headers = *request.responseHeaders();
    if (request.isResponseCompressed())
        headers.remove("Content-Encoding");
    if (maxAge > 0) {
        headers.remove("Expires");
        headers.set("Cache-Control", "max-age=" + std::to_string(static_cast<int>(maxAge)));
    }
    headers.set(kFetchDateHeader, rfc1123DateFormatter().stringFromDate(dateSource_()));

    // The body first: a header file is what makes an entry look complete.
    const std::string dataPath = cacheFilePath(folder, key, kDataExtension);
    if (request.rawResponseData()) {
        const auto body = request.responseData();
        if (!body || !fnd::FileManager::writeFileAtomically(dataPath, *body, kPrivateFilePermissions))
            return false;
    } else if (const auto download = request.downloadDestinationPath()) {
        if (!fnd::logIfFailed(copyCacheFileAtomically(*download, dataPath), "download cache"))
            return false;
    } else {
        return false;
    }
    return bool(fnd::PropertyList::writePropertyList(
        WCDictionaryFromHeaders(headers), cacheFilePath(folder, key, kHeadersExtension), kPrivateFilePermissions));
}

void WCDownloadCache::removeEntry(const std::string& folder, const std::string& key)
{
    // A file left behind is found stale or shadowed later: worth a line, not a failure.
    for (const char* extension : {kHeadersExtension, kDataExtension})
        fnd::logIfFailed(fnd::FileManager::removeItemIfPresent(cacheFilePath(folder, key, extension)),
                         "download cache");
}

std::optional<std::string> WCDownloadCache::cachedFile(const WCHTTPRequest& request, std::string_view extension) const
{
    for (int storagePolicy : {0, 1}) {
        const auto folder = storeFolder(storagePolicy);
        if (!folder)
            return std::nullopt;
        std::string path = cacheFilePath(*folder, keyForRequest(request), extension);
        if (fnd::FileManager::fileExists(path))
            return path;
    }
    return std::nullopt;
}

std::optional<fnd::Value> WCDownloadCache::cachedHeadersForRequest(WCHTTPRequest& request)
{
    CacheLockGuard guard(accessLock_);
    const auto path = cachedFile(request, kHeadersExtension);
    if (!path)
        return std::nullopt;
    auto headers = fnd::PropertyList::propertyListWithContentsOfFile(*path);
    if (!headers || !headers->isDictionary())
        return std::nullopt;
    return std::move(*headers);
}

std::optional<std::string> WCDownloadCache::pathToCachedResponseDataForRequest(WCHTTPRequest& request)
{
    CacheLockGuard guard(accessLock_);
    return cachedFile(request, kDataExtension);
}

std::optional<fnd::Data> WCDownloadCache::cachedResponseDataForRequest(WCHTTPRequest& request)
{
    CacheLockGuard guard(accessLock_);
    const auto path = pathToCachedResponseDataForRequest(request);
    if (!path)
        return std::nullopt;
    auto data = fnd::FileManager::readFile(*path);
    if (!data)
        return std::nullopt;
    return std::move(*data);
}

bool WCDownloadCache::isCachedDataCurrentForRequest(WCHTTPRequest& request)
{
    CacheLockGuard guard(accessLock_);
    const auto stored = cachedHeadersForRequest(request);
    if (!stored || !pathToCachedResponseDataForRequest(request))
        return false;
    const net::HTTPHeaderFields headers = WCHeadersFromDictionary(*stored);
    const fnd::Date now = dateSource_();

    if (shouldRespectCacheControlHeaders_) {
        // An "Expires" that is not a date ("0", "-1") means already expired.
        if (const auto expires = headers.value("Expires")) {
            const auto expiry = WCHTTPRequest::dateFromRFC1123String(*expires);
            if (!expiry || *expiry < now)
                return false;
        }
        if (const auto maxAge = WCMaxAgeOfHeaders(headers)) {
            const auto fetched = WCHTTPRequest::dateFromRFC1123String(headers.value(kFetchDateHeader).value_or(""));
            if (!fetched || fetched->addingTimeInterval(*maxAge) < now)
                return false;
        }
    }

    const auto fresh = request.responseHeaders();
    if (fresh && request.responseStatusCode() != 304) {
        for (std::string_view validator : {"Etag", "Last-Modified"}) {
            const auto freshValue = fresh->value(validator);
            if (!freshValue || freshValue != headers.value(validator))
                return false;
        }
    }
    return true;
}

void WCDownloadCache::removeCachedDataForRequest(WCHTTPRequest& request)
{
    CacheLockGuard guard(accessLock_);
    const auto dataPath = pathToCachedResponseDataForRequest(request);
    if (dataPath)
        removeEntry(fnd::Paths::deletingLastPathComponent(*dataPath), keyForRequest(request));
}

fnd::Result<void> WCDownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy)
{
    CacheLockGuard guard(accessLock_);
    const auto folder = storeFolder(storagePolicy);
    if (!folder || !fnd::FileManager::isDirectory(*folder))
        return {};
    const auto names = fnd::FileManager::contentsOfDirectory(*folder);
    if (!names)
        return cacheError(WCDownloadCacheError::FailedToTraverseCacheDirectory,
                          "Listing cache directory failed at path '" + *folder + "'");
    for (const std::string& name : *names) {
        const std::string extension = fnd::Paths::pathExtension(name);
        if (extension != kDataExtension && extension != kHeadersExtension)
            continue;
        if (!fnd::FileManager::removeItemIfPresent(fnd::Paths::appendingPathComponent(*folder, name)))
            return cacheError(WCDownloadCacheError::FailedToRemoveCacheFile,
                              "Failed to remove cached data at path '" + *folder + "'");
    }
    return {};
}
