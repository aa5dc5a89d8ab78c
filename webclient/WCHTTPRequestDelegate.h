#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class WCHTTPRequest;

// What a request tells its delegate (and its queue), always on the main
// thread. Every message is optional: the default does nothing.
class WCHTTPRequestDelegate {
public:
    virtual ~WCHTTPRequestDelegate() = default;

    virtual void requestStarted(WCHTTPRequest& /*request*/) {}
    virtual void requestReceivedResponseHeaders(WCHTTPRequest& /*request*/) {}
    virtual void requestFinished(WCHTTPRequest& /*request*/) {}
    virtual void requestFailed(WCHTTPRequest& /*request*/) {}
    // A delegate that answers this takes the body as it arrives; the request
    // then keeps none of it.
    virtual void requestDidReceiveData(WCHTTPRequest& /*request*/, const fnd::Data& /*data*/) {}
    virtual bool respondsToRequestDidReceiveData() const { return false; }
    virtual void authenticationNeededForRequest(WCHTTPRequest& /*request*/) {}
    virtual bool respondsToAuthenticationNeededForRequest() const { return false; }
    virtual void proxyAuthenticationNeededForRequest(WCHTTPRequest& /*request*/) {}
    virtual bool respondsToProxyAuthenticationNeededForRequest() const { return false; }
};

// A callback of the request delegate, as a request names which one to send.
using WCRequestSelector = void (WCHTTPRequestDelegate::*)(WCHTTPRequest&);
using WCRequestDataSelector = void (WCHTTPRequestDelegate::*)(WCHTTPRequest&, const fnd::Data&);

// Progress of an upload or a download (sizes are signed 64-bit amounts).
class WCProgressDelegate {
public:
    virtual ~WCProgressDelegate() = default;

    virtual void setProgress(float /*progress*/) {}
    virtual void requestDidReceiveBytes(WCHTTPRequest& /*request*/, int64_t /*bytes*/) {}
    virtual void requestDidSendBytes(WCHTTPRequest& /*request*/, int64_t /*bytes*/) {}
    virtual void requestIncrementDownloadSizeBy(WCHTTPRequest& /*request*/, int64_t /*newLength*/) {}
    virtual void requestIncrementUploadSizeBy(WCHTTPRequest& /*request*/, int64_t /*newLength*/) {}
};

// A download cache: every message is required.
class WCCacheDelegate {
public:
    virtual ~WCCacheDelegate() = default;

    virtual int defaultCachePolicy() const = 0;
    virtual void removeCachedDataForRequest(WCHTTPRequest& request) = 0;
    virtual bool isCachedDataCurrentForRequest(WCHTTPRequest& request) = 0;
    virtual void storeResponseForRequest(WCHTTPRequest& request, double maxAge) = 0;
    virtual std::optional<fnd::Value> cachedHeadersForRequest(WCHTTPRequest& request) = 0;
    virtual std::optional<fnd::Data> cachedResponseDataForRequest(WCHTTPRequest& request) = 0;
    virtual std::optional<std::string> pathToCachedResponseDataForRequest(WCHTTPRequest& request) = 0;
    virtual fnd::Result<void> clearCachedResponsesForStoragePolicy(int storagePolicy) = 0;
};
