#pragma once

#include "network/NetworkReachability.h"

#include <memory>
#include <string>
#include <string_view>

// What the promotion client knows of the way to a host: one platform
// reachability target and the three statuses the client tells apart.
//
// Once its notifier is started, every change of the target's flags is posted
// as kNetworkReachabilityChangedNotification (object: this wrapper) on the
// main thread. The platform reports only changes that come later, so
// startNotifier also reports the first reading, on the main loop's next turn:
// whoever listens knows the state from the start.
class PMPBReachability : public std::enable_shared_from_this<PMPBReachability> {
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    static constexpr std::string_view kNetworkReachabilityChangedNotification =
        "kNetworkReachabilityChangedNotification";

    // Null when the target cannot be made.
    static std::shared_ptr<PMPBReachability> reachabilityWithHostName(std::string hostName);
    static std::shared_ptr<PMPBReachability> reachabilityWithAddress(const net::IPAddress& address);
    // 0.0.0.0: any route out.
    static std::shared_ptr<PMPBReachability> reachabilityForInternetConnection();
    // The link-local network 169.254.0.0.
    static std::shared_ptr<PMPBReachability> reachabilityForLocalWiFi();

    ~PMPBReachability();
    PMPBReachability(const PMPBReachability&) = delete;
    PMPBReachability& operator=(const PMPBReachability&) = delete;

    // Watches on the main loop's default mode; false when it cannot.
    bool startNotifier();
    void stopNotifier();

    NetworkStatus currentReachabilityStatus() const;
    bool connectionRequired() const;
    static NetworkStatus networkStatusForFlags(net::ReachabilityFlags flags);
    static NetworkStatus localWiFiStatusForFlags(net::ReachabilityFlags flags);

    bool localWiFiRef() const { return localWiFiRef_; }

private:
    PMPBReachability(std::shared_ptr<net::NetworkReachability> target, bool localWiFi);
    static std::shared_ptr<PMPBReachability> wrap(std::shared_ptr<net::NetworkReachability> target, bool localWiFi);
    void postChange();

    const bool localWiFiRef_;
    const std::shared_ptr<net::NetworkReachability> reachabilityRef_;
};
