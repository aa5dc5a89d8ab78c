// Where a request meets its download cache: answered from a stored copy
// without the network (policy 3), revalidated with the stored validators
// (policy 2), rescued by the stored copy when the load fails (policy 4),
// and every finished response offered to the cache, which decides what it
// keeps. Only GET requests have a cache: `main` drops it from the others.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCDownloadCacheHeaders.h"
#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCHTTPRequestShared.h"

#include "foundation/FileManager.h"

#include <algorithm>

namespace {

// A cached answer replaces whatever the request was loading: a response
// still arriving is not read on, and its connection, stopped mid-body, can
// carry no other request, so it leaves the pool and closes.
void endLoadForCachedAnswer(WCHTTPRequest& request)
{
    auto& shared = WCHTTPRequestShared::get();
    {
        std::lock_guard guard(shared.connectionPoolLock);
        auto record = request.connectionInfo();
        if (record && request.readStream() && record->request == request.requestID()) {
            record->request.reset();
            std::erase(shared.connectionPool, record);
            request.setConnectionCanBeReused(false);
        }
    }
    request.cancelLoad();
}

}  // namespace

bool WCHTTPRequest::useDataFromCache()
{
    auto cache = downloadCache().lock();
    if (!cache)
        return false;
    const auto stored = cache->cachedHeadersForRequest(*this);
    const auto path = cache->pathToCachedResponseDataForRequest(*this);
    if (!stored || !path)
        return false;
    // A 304 is the server's word that the stored copy is still the
    // resource, whatever age the cache gives it: dropping it would leave
    // the caller an empty "not modified" for the GET it made.
    const bool confirmedByServer = hasResponseHeaders() && responseStatusCode() == 304;
    if (cachePolicy() == 2 && !confirmedByServer && !cache->isCachedDataCurrentForRequest(*this)) {
        cache->removeCachedDataForRequest(*this);
        dropCacheValidators();
        return false;
    }
    std::optional<fnd::Data> body;
    uint64_t bodySize = 0;
    if (downloadDestinationPath()) {
        auto attributes = fnd::FileManager::attributesOfItem(*path);
        if (!attributes)
            return false;
        bodySize = attributes->size;
    } else {
        auto read = fnd::FileManager::readFile(*path);
        if (!read)
            return false;
        body = std::move(read.value());
        bodySize = body->size();
    }

    endLoadForCachedAnswer(*this);
    const net::HTTPHeaderFields headers = WCHeadersFromDictionary(*stored);
    setResponseStatusCode(200);
    setDidUseCachedResponse(true);
    setResponseHeaders(headers);
    if (body)
        setRawResponseData(std::make_shared<fnd::Data>(std::move(*body)));
    else
        setDownloadDestinationPath(*path);
    // The size of the body handed over: a stored "Content-Length" of a
    // response that came compressed counts the bytes before decoding.
    setContentLength(bodySize);
    setTotalBytesRead(bodySize);
    parseStringEncodingFromHeaders();
    if (auto here = url())
        setResponseCookies(net::HTTPCookie::cookiesWithResponseHeaderFields(headers, *here));
    setComplete(true);
    setDownloadComplete(true);
    updateProgressIndicators();
    requestFinished();
    markAsFinished();
    return true;
}

bool WCHTTPRequest::applyCachePolicy()
{
    auto cache = downloadCache().lock();
    if (!cache)
        return false;
    if (cachePolicy() == 0)
        setCachePolicy(cache->defaultCachePolicy());
    if (cachePolicy() == 3)
        return useDataFromCache();
    if (cachePolicy() != 2)
        return false;
    // Validators of an entry without its body would only earn a 304 that
    // nothing can stand in for.
    const auto stored = cache->cachedHeadersForRequest(*this);
    if (!stored || !cache->pathToCachedResponseDataForRequest(*this))
        return false;
    const net::HTTPHeaderFields headers = WCHeadersFromDictionary(*stored);
    if (auto etag = headers.value("Etag"))
        addRequestHeader("If-None-Match", *etag);
    if (auto lastModified = headers.value("Last-Modified"))
        addRequestHeader("If-Modified-Since", *lastModified);
    return false;
}

bool WCHTTPRequest::useCachedDataAfterResponseHeaders()
{
    // Only a full answer or a "not modified" speaks of the stored copy: a
    // challenge, a redirect or a server error carries no validators, and
    // the copy must outlive it for the attempt that follows.
    const int status = responseStatusCode();
    return !downloadCache().expired() && cachePolicy() == 2 && (status == 200 || status == 304) && useDataFromCache();
}

void WCHTTPRequest::dropCacheValidators()
{
    std::lock_guard guard(propertyMutex_);
    if (!requestHeaders_)
        return;
    requestHeaders_->remove("If-None-Match");
    requestHeaders_->remove("If-Modified-Since");
}

void WCHTTPRequest::storeResponseInCache()
{
    auto cache = downloadCache().lock();
    if (!cache)
        return;
    // A body handed to the delegate as it came was kept nowhere: the empty
    // buffer left behind is not the response.
    auto target = delegate().lock();
    if (target && target->respondsToRequestDidReceiveData())
        return;
    cache->storeResponseForRequest(*this, secondsToCache());
}

bool WCHTTPRequest::useCachedDataOnFailure(const std::optional<fnd::Error>& failure)
{
    if (failure && failure->code == WCRequestCancelledErrorType)
        return false;
    return !downloadCache().expired() && cachePolicy() == 4 && useDataFromCache();
}
