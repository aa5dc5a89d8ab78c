#include "PromoboardSDK/service/PMPBReachability.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <utility>

std::shared_ptr<PMPBReachability> PMPBReachability::wrap(std::shared_ptr<net::NetworkReachability> target,
                                                         bool localWiFi)
{
    if (!target)
        return nullptr;
    return std::shared_ptr<PMPBReachability>(new PMPBReachability(std::move(target), localWiFi));
}

PMPBReachability::PMPBReachability(std::shared_ptr<net::NetworkReachability> target, bool localWiFi)
    : localWiFiRef_(localWiFi), reachabilityRef_(std::move(target))
{
}

PMPBReachability::~PMPBReachability() { reachabilityRef_->setCallback({}); }

std::shared_ptr<PMPBReachability> PMPBReachability::reachabilityWithHostName(std::string hostName)
{
    return wrap(net::NetworkReachability::createWithName(std::move(hostName)), false);
}

std::shared_ptr<PMPBReachability> PMPBReachability::reachabilityWithAddress(const net::IPAddress& address)
{
    return wrap(net::NetworkReachability::createWithAddress(address), false);
}

std::shared_ptr<PMPBReachability> PMPBReachability::reachabilityForInternetConnection()
{
    return reachabilityWithAddress(*net::IPAddress::parse("0.0.0.0"));
}

std::shared_ptr<PMPBReachability> PMPBReachability::reachabilityForLocalWiFi()
{
    return wrap(net::NetworkReachability::createWithAddress(*net::IPAddress::parse("169.254.0.0")), true);
}

void PMPBReachability::postChange()
{
    fnd::NotificationCenter::defaultCenter().postOnMainThread(
        fnd::Notification(std::string(kNetworkReachabilityChangedNotification), this), true);
}

bool PMPBReachability::startNotifier()
{
    std::weak_ptr<PMPBReachability> weakSelf = weak_from_this();
    reachabilityRef_->setCallback([weakSelf](net::NetworkReachability&, net::ReachabilityFlags) {
        if (auto self = weakSelf.lock())
            self->postChange();
    });
    if (!reachabilityRef_->scheduleWithRunLoop(fnd::RunLoop::main(), fnd::kDefaultRunLoopMode))
        return false;
    fnd::RunLoop::main().post(
        [weakSelf] {
            if (auto self = weakSelf.lock())
                self->postChange();
        },
        fnd::kDefaultRunLoopMode);
    return true;
}

void PMPBReachability::stopNotifier()
{
    reachabilityRef_->unscheduleFromRunLoop(fnd::RunLoop::main(), fnd::kDefaultRunLoopMode);
}

PMPBReachability::NetworkStatus PMPBReachability::currentReachabilityStatus() const
{
    net::ReachabilityFlags flags = 0;
    if (!reachabilityRef_->getFlags(flags))
        return NotReachable;
    return localWiFiRef_ ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool PMPBReachability::connectionRequired() const
{
    net::ReachabilityFlags flags = 0;
    return reachabilityRef_->getFlags(flags) && (flags & net::kReachabilityFlagsConnectionRequired);
}

PMPBReachability::NetworkStatus PMPBReachability::networkStatusForFlags(net::ReachabilityFlags flags)
{
    if (!(flags & net::kReachabilityFlagsReachable))
        return NotReachable;
    NetworkStatus status = NotReachable;
    if (!(flags & net::kReachabilityFlagsConnectionRequired))
        status = ReachableViaWiFi;
    if ((flags & (net::kReachabilityFlagsConnectionOnDemand | net::kReachabilityFlagsConnectionOnTraffic)) &&
        !(flags & net::kReachabilityFlagsInterventionRequired))
        status = ReachableViaWiFi;
    if (flags & net::kReachabilityFlagsIsWWAN)
        status = ReachableViaWWAN;
    return status;
}

PMPBReachability::NetworkStatus PMPBReachability::localWiFiStatusForFlags(net::ReachabilityFlags flags)
{
    const auto both = net::kReachabilityFlagsReachable | net::kReachabilityFlagsIsDirect;
    return (flags & both) == both ? ReachableViaWiFi : NotReachable;
}
