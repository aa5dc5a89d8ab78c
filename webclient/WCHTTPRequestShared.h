#pragma once

#include "webclient/WCHTTPRequest.h"

#include "foundation/Lock.h"
#include "foundation/RecursiveLock.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The engine's class-wide state, made once before the first request needs
// it. Locks, when nested, are taken in this order: authenticationPromptLock,
// a request's cancelledLock, progressUpdateLock or throttleLock,
// connectionPoolLock; cookieStoreLock and credentialStoreLock take no other.
struct WCHTTPRequestShared {
    static WCHTTPRequestShared& get();

    fnd::RecursiveLock connectionPoolLock{"connectionPoolLock"};
    std::vector<std::shared_ptr<WCConnectionRecord>> connectionPool;
    int64_t lastConnectionID = 0;
    int64_t lastRequestID = 0;
    int activeStreamCount = 0;
    bool shouldUpdateNetworkActivityIndicator = true;

    fnd::RecursiveLock progressUpdateLock{"progressUpdateLock"};
    fnd::Lock throttleLock{"throttleLock"};
    fnd::RecursiveLock cookieStoreLock{"cookieStoreLock"};
    std::optional<std::vector<net::HTTPCookie>> sessionCookies;
    fnd::RecursiveLock credentialStoreLock{"credentialStoreLock"};
    std::vector<WCSessionCredentials> sessionCredentials;
    std::vector<WCSessionCredentials> sessionProxyCredentials;
    fnd::RecursiveLock authenticationPromptLock{"authenticationPromptLock"};

    std::mutex settingsMutex;  // the defaults and the seams below
    double defaultTimeOutSeconds = 10.0;
    std::shared_ptr<WCCacheDelegate> defaultCache;
    WCReadStreamFactory readStreamFactory = platformReadStreamFactory();
    std::shared_ptr<net::ProxySettings> proxySettings;
    WCAuthenticationDialogPresenter authenticationDialogPresenter;
};
