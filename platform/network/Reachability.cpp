#include "network/Reachability.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/WeakSelf.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

using namespace net;

constexpr in_addr_t kLinkLocalNetwork = 0xA9FE0000;  // 169.254.0.0, host order

std::shared_ptr<NetworkReachability> targetForAddress(const sockaddr_in& address)
{
    return NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

sockaddr_in ipv4Address(in_addr_t hostOrder)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(hostOrder);
    return address;
}

}  // namespace

Reachability::Reachability(std::shared_ptr<NetworkReachability> target, std::string key)
    : key_(std::move(key)), reachabilityRef(std::move(target))
{
}

std::shared_ptr<Reachability> Reachability::make(std::shared_ptr<NetworkReachability> target, std::string key)
{
    if (!target)
        return nullptr;
    return std::shared_ptr<Reachability>(new Reachability(std::move(target), std::move(key)));
}

Reachability::~Reachability()
{
    stopNotifier();
    std::lock_guard lock(mutex_);
    key_.clear();
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName)
{
    return make(NetworkReachability::createWithName(hostName), hostName);
}

std::shared_ptr<Reachability> Reachability::reachabilityWithAddress(const sockaddr_in& hostAddress)
{
    return make(targetForAddress(hostAddress), makeAddressKey(hostAddress.sin_addr.s_addr));
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection()
{
    return make(targetForAddress(ipv4Address(INADDR_ANY)), std::string(kInternetConnectionKey));
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi()
{
    return make(targetForAddress(ipv4Address(kLinkLocalNetwork)), std::string(kLocalWiFiKey));
}

std::string Reachability::makeAddressKey(in_addr_t address)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
        std::to_string(bytes[3]);
}

std::string Reachability::key() const
{
    std::lock_guard lock(mutex_);
    return key_;
}

NetworkStatus Reachability::networkStatusForFlags(ReachabilityFlags flags) const
{
    if (!(flags & kReachabilityFlagsReachable))
        return NotReachable;
    if (key() == kLocalWiFiKey)
        return flags & kReachabilityFlagsIsDirect ? ReachableViaWiFi : NotReachable;
    if (flags & kReachabilityFlagsIsWWAN)
        return ReachableViaWWAN;
    const ReachabilityFlags rest =
        flags & ~(kReachabilityFlagsReachable | kReachabilityFlagsIsLocalAddress | kReachabilityFlagsIsDirect);
    if (rest == (kReachabilityFlagsConnectionRequired | kReachabilityFlagsTransientConnection))
        return NotReachable;
    if ((rest & kReachabilityFlagsTransientConnection) || rest == 0 || (rest & kReachabilityFlagsConnectionRequired))
        return ReachableViaWiFi;
    return NotReachable;
}

ReachabilityFlags Reachability::reachabilityFlags() const
{
    ReachabilityFlags flags = 0;
    if (!reachabilityRef->getFlags(flags))
        return 0;
    return flags;
}

NetworkStatus Reachability::currentReachabilityStatus() const
{
    ReachabilityFlags flags = 0;
    if (!reachabilityRef->getFlags(flags))
        return NotReachable;
    return networkStatusForFlags(flags);
}

bool Reachability::isConnectionRequired() const { return reachabilityFlags() & kReachabilityFlagsConnectionRequired; }

bool Reachability::isConnectionOnDemand() const
{
    const ReachabilityFlags flags = reachabilityFlags();
    return (flags & kReachabilityFlagsConnectionRequired) &&
        (flags & (kReachabilityFlagsConnectionOnTraffic | kReachabilityFlagsConnectionOnDemand));
}

bool Reachability::isInterventionRequired() const
{
    const ReachabilityFlags flags = reachabilityFlags();
    return (flags & kReachabilityFlagsConnectionRequired) && (flags & kReachabilityFlagsInterventionRequired);
}

bool Reachability::startNotifier()
{
    // The target calls back on the loop's thread; the object may be gone by then.
    reachabilityRef->setCallback([weak = fnd::weakOf(this)](NetworkReachability&, ReachabilityFlags) {
        if (auto self = weak.lock())
            fnd::NotificationCenter::defaultCenter().post(std::string(kReachabilityChangedNotification), self.get());
    });
    fnd::RunLoop& loop = fnd::RunLoop::current();
    if (!reachabilityRef->scheduleWithRunLoop(loop, fnd::kDefaultRunLoopMode)) {
        fnd::log("reachability: the changes of " + key() + " cannot be watched");
        return false;
    }
    std::lock_guard lock(mutex_);
    notifierLoop_ = loop.weak_from_this();
    return true;
}

void Reachability::stopNotifier()
{
    std::shared_ptr<fnd::RunLoop> loop;
    {
        std::lock_guard lock(mutex_);
        loop = notifierLoop_.lock();
        notifierLoop_.reset();
    }
    if (loop)
        reachabilityRef->unscheduleFromRunLoop(*loop, fnd::kDefaultRunLoopMode);
    reachabilityRef->setCallback({});
}
