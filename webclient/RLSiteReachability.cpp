#include "webclient/RLSiteReachability.h"

#include "foundation/Settings.h"
#include "foundation/WeakSelf.h"

namespace {

std::shared_ptr<net::NetworkReachability> anyNetworkReachabilityTarget()
{
    return net::NetworkReachability::createWithAddress(*net::IPAddress::parse("0.0.0.0"));
}

}  // namespace

RLSiteReachability::RLSiteReachability()
    : siteURL_(fnd::URL::parse(fnd::Settings::shared().string(kSiteURLSetting, std::string(kDefaultSiteURL)))),
      siteRequest_(std::make_shared<RLHTTPRequest>())
{
    siteRequest_->setTimeoutInterval(kDefaultProbeTimeout);
}

RLSiteReachability::~RLSiteReachability()
{
    siteRequest_->setDelegate({});
    stopChecking();
}

bool RLSiteReachability::networkConnectivityExists() const
{
    net::ReachabilityFlags flags = 0;
    return anyNetworkReachabilityTarget()->getFlags(flags) && (flags & net::kReachabilityFlagsReachable);
}

void RLSiteReachability::startChecking()
{
    stopChecking();
    siteRequest_->setDelegate(std::weak_ptr<RLHTTPRequestDelegate>(fnd::weakOf(this)));
    fnd::RunLoop& loop = fnd::RunLoop::current();
    loop_ = loop.weak_from_this();
    reachability_ = anyNetworkReachabilityTarget();
    net::ReachabilityFlags flags = 0;
    if (reachability_->getFlags(flags)) {
        handleFlags(flags);
    } else {
        timeoutTimer_ =
            fnd::Timer::scheduled(timeoutInterval(), false, fnd::weakOf(this), [](RLSiteReachability& checker) {
                checker.stopTimeoutTimer();
                checker.reportNotReachable();
            });
    }
    std::weak_ptr<RLSiteReachability> weak = fnd::weakOf(this);
    reachability_->setCallback([weak](net::NetworkReachability&, net::ReachabilityFlags changed) {
        if (auto self = weak.lock())
            self->handleFlags(changed);
    });
    reachability_->scheduleWithRunLoop(loop, fnd::kCommonRunLoopModes);
}

void RLSiteReachability::stopChecking()
{
    siteRequest_->cancelWithoutDelegateMessage();
    stopTimeoutTimer();
    if (reachability_) {
        reachability_->setCallback({});
        if (auto loop = loop_.lock())
            reachability_->unscheduleFromRunLoop(*loop, fnd::kCommonRunLoopModes);
        reachability_.reset();
    }
    lastCheckStatus_.clear();
}

void RLSiteReachability::stopTimeoutTimer()
{
    if (timeoutTimer_) {
        timeoutTimer_->invalidate();
        timeoutTimer_.reset();
    }
}

void RLSiteReachability::handleFlags(net::ReachabilityFlags flags)
{
    stopTimeoutTimer();
    if (!(flags & net::kReachabilityFlagsReachable))
        return reportNotReachable();
    const std::string_view type = (flags & net::kReachabilityFlagsIsWWAN) ? RLSiteReachabilityConnectionTypeWWAN
                                                                          : RLSiteReachabilityConnectionTypeWiFi;
    if (siteURL_)
        return probe(type);
    // Without a site the network's own state is told, once it needs no
    // connection to be made first.
    if (!(flags & net::kReachabilityFlagsConnectionRequired))
        reportAvailable(type);
}

void RLSiteReachability::probe(std::string_view connectionType)
{
    siteRequest_->cancelWithoutDelegateMessage();
    siteRequest_->setSessionInfo(fnd::Value(std::string(connectionType)));
    if (!siteRequest_->performMethod(RLHTTPRequestHEADMethod, siteURL_))
        reportNotReachable();
}

void RLSiteReachability::reportAvailable(std::string_view connectionType)
{
    if (lastCheckStatus_ == connectionType)
        return;
    lastCheckStatus_ = connectionType;
    if (auto delegate = delegate_.lock())
        delegate->reachabilitySiteIsAvailableOverConnectionType(*this, siteURL_, connectionType);
}

void RLSiteReachability::reportNotReachable()
{
    if (lastCheckStatus_ == RLSiteReachabilityNotReachable)
        return;
    lastCheckStatus_ = RLSiteReachabilityNotReachable;
    if (auto delegate = delegate_.lock())
        delegate->reachabilitySiteIsNotAvailable(*this, siteURL_);
}

void RLSiteReachability::httpRequestDidComplete(RLHTTPRequest& request)
{
    reportAvailable(request.sessionInfo().string());
}

void RLSiteReachability::httpRequestDidFailWithError(RLHTTPRequest& /*request*/, std::string_view /*error*/)
{
    reportNotReachable();
}
