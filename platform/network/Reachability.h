#pragma once

#include "network/NetworkReachability.h"

#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <string_view>

inline constexpr std::string_view kReachabilityChangedNotification = "NetworkReachabilityChangedNotification";

enum NetworkStatus : int { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

// Whether a host, an address or the network at large can be reached, and how:
// one reachability target with the queries the editor asks before a download,
// and a notifier that posts kReachabilityChangedNotification (object: this)
// on the starting thread's loop at each change. When the flags cannot be
// read, every query answers 0 or NO. The factories answer null when no
// target can be made, so every object has one.
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static constexpr std::string_view kInternetConnectionKey = "InternetConnection";
    static constexpr std::string_view kLocalWiFiKey = "LocalWiFiConnection";

    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<Reachability> reachabilityWithAddress(const sockaddr_in& hostAddress);
    // The zero address: any route out.
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    // The link-local network 169.254.0.0. This platform never reports a
    // direct link, so its status is always 0.
    static std::shared_ptr<Reachability> reachabilityForLocalWiFi();

    // The address's four bytes in memory order, "a.b.c.d".
    static std::string makeAddressKey(in_addr_t address);
    // Key-value coding does not exist here: the fields are never reached by name.
    static bool accessInstanceVariablesDirectly() { return false; }

    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // The host name, the address key, or one of the two keys above.
    std::string key() const;
    bool isEqual(const Reachability& other) const { return key() == other.key(); }

    NetworkStatus networkStatusForFlags(net::ReachabilityFlags flags) const;
    NetworkStatus currentReachabilityStatus() const;
    bool isReachable() const { return currentReachabilityStatus() != NotReachable; }
    bool isReachableViaWWAN() const { return currentReachabilityStatus() == ReachableViaWWAN; }
    bool isReachableViaWiFi() const { return currentReachabilityStatus() == ReachableViaWiFi; }
    bool isConnectionRequired() const;
    bool connectionRequired() const { return isConnectionRequired(); }
    bool isConnectionOnDemand() const;
    bool isInterventionRequired() const;
    // The raw flags, 0 when they cannot be read.
    net::ReachabilityFlags reachabilityFlags() const;

    // Posts the notification at each change, on the current thread's loop in
    // the default mode; false when that cannot be arranged.
    bool startNotifier();
    void stopNotifier();

private:
    Reachability(std::shared_ptr<net::NetworkReachability> target, std::string key);
    static std::shared_ptr<Reachability> make(std::shared_ptr<net::NetworkReachability> target, std::string key);

    mutable std::mutex mutex_;
    std::string key_;
    const std::shared_ptr<net::NetworkReachability> reachabilityRef;
    // The loop the notifier runs on, while it runs.
    std::weak_ptr<fnd::RunLoop> notifierLoop_;
};
