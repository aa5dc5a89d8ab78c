#include "webclient/WCDownloadCache.h"

#include "foundation/Exception.h"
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
bool copyCacheFileAtomically(const std::string& from, const std::string& to)
{
    const std::string partial = to + ".partial";
    (void)fnd::FileManager::removeItem(partial);
    if (!fnd::FileManager::copyItem(from, partial))
        return false;
    if (std::rename(partial.c_str(), to.c_str()) != 0) {
        (void)fnd::FileManager::removeItem(partial);
        return false;
    }
    return true;
}

// Makes one of the cache's folders, or says why it cannot be there.
void makeCacheFolder(const std::string& path)
{
    bool isDirectory = false;
    if (fnd::FileManager::fileExists(path, &isDirectory)) {
        if (isDirectory)
            return;
        throw fnd::Exception("FileExistsAtCachePath",
                             "Cannot create a directory for the cache at '" + path +
                                 "', because a file already exists");
    }
    (void)fnd::FileManager::createDirectory(path, false, kPrivateFolderPermissions);
    if (!fnd::FileManager::isDirectory(path))
        throw fnd::Exception("FailedToCreateCacheDirectory",
                             "Failed to create a directory for the cache at '" + path + "'");
}

}  // namespace

std::shared_ptr<WCDownloadCache> WCDownloadCache::sharedCache()
{
    static const std::shared_ptr<WCDownloadCache> shared = [] {
        auto cache = std::make_shared<WCDownloadCache>();
        cache->setStoragePath(
            fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), "WCHTTPRequestCache"));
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

void WCDownloadCache::setStoragePath(const std::string& path)
{
    CacheLockGuard guard(accessLock_);
    clearCachedResponsesForStoragePolicy(0);
    storagePath_ = path;
    for (const std::string& folder : {path, fnd::Paths::appendingPathComponent(path, kSessionStoreName),
                                      fnd::Paths::appendingPathComponent(path, kPermanentStoreName)})
        makeCacheFolder(folder);
    clearCachedResponsesForStoragePolicy(0);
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
        if (!copyCacheFileAtomically(*download, dataPath))
            return false;
    } else {
        return false;
    }
    return bool(fnd::PropertyList::writePropertyList(
        WCDictionaryFromHeaders(headers), cacheFilePath(folder, key, kHeadersExtension), kPrivateFilePermissions));
}

void WCDownloadCache::removeEntry(const std::string& folder, const std::string& key)
{
    (void)fnd::FileManager::removeItem(cacheFilePath(folder, key, kHeadersExtension));
    (void)fnd::FileManager::removeItem(cacheFilePath(folder, key, kDataExtension));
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

void WCDownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy)
{
    CacheLockGuard guard(accessLock_);
    const auto folder = storeFolder(storagePolicy);
    if (!folder || !fnd::FileManager::isDirectory(*folder))
        return;
    const auto names = fnd::FileManager::contentsOfDirectory(*folder);
    if (!names)
        throw fnd::Exception("FailedToTraverseCacheDirectory",
                             "Listing cache directory failed at path '" + *folder + "'");
    for (const std::string& name : *names) {
        const std::string extension = fnd::Paths::pathExtension(name);
        if (extension != kDataExtension && extension != kHeadersExtension)
            continue;
        const auto removed = fnd::FileManager::removeItem(fnd::Paths::appendingPathComponent(*folder, name));
        if (!removed && removed.error().code != fnd::FileManager::NoSuchFileError)
            throw fnd::Exception("FailedToRemoveCacheFile", "Failed to remove cached data at path '" + *folder + "'");
    }
}
