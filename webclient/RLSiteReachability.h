#pragma once

#include "webclient/RLHTTPRequest.h"

#include "foundation/Timer.h"
#include "foundation/URL.h"
#include "network/NetworkReachability.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class RLSiteReachability;

// The connection types a report names, and the state of no connection.
inline constexpr std::string_view RLSiteReachabilityConnectionTypeWiFi = "RLSiteReachabilityConnectionTypeWiFi";
inline constexpr std::string_view RLSiteReachabilityConnectionTypeWWAN = "RLSiteReachabilityConnectionTypeWWAN";
inline constexpr std::string_view RLSiteReachabilityNotReachable = "RLSiteReachabilityNotReachable";

class RLSiteReachabilityDelegate {
public:
    virtual ~RLSiteReachabilityDelegate() = default;
    virtual void reachabilitySiteIsAvailableOverConnectionType(RLSiteReachability& /*reachability*/,
                                                               const std::optional<fnd::URL>& /*site*/,
                                                               std::string_view /*connectionType*/)
    {
    }
    virtual void reachabilitySiteIsNotAvailable(RLSiteReachability& /*reachability*/,
                                                const std::optional<fnd::URL>& /*site*/)
    {
    }
};

// Watches whether any network is up and, when one is, whether a web site
// answers a HEAD request (any status counts), telling its delegate whether
// the site is available and over which kind of connection. A state is never
// told twice in a row.
//
// Made with std::make_shared; runs on the loop of the thread that starts it.
class RLSiteReachability : public RLHTTPRequestDelegate, public std::enable_shared_from_this<RLSiteReachability> {
public:
    static constexpr double kDefaultProbeTimeout = 15.0;
    // Where the site comes from, and the one probed when it is not set.
    static constexpr std::string_view kSiteURLSetting = "site_reachability_url";
    static constexpr std::string_view kDefaultSiteURL = "https://www.debian.org/";

    RLSiteReachability();
    ~RLSiteReachability() override;

    // Stops a check already running first.
    void startChecking();
    void stopChecking();
    bool isChecking() const { return reachability_ != nullptr; }
    // Whether any network is up right now.
    bool networkConnectivityExists() const;

    std::shared_ptr<RLSiteReachabilityDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RLSiteReachabilityDelegate> delegate) { delegate_ = std::move(delegate); }
    // Nothing probes no site: the network's state alone is told.
    const std::optional<fnd::URL>& siteURL() const { return siteURL_; }
    void setSiteURL(std::optional<fnd::URL> url) { siteURL_ = std::move(url); }
    // The probe's time-out, also the wait for the first flags.
    double timeoutInterval() const { return siteRequest_->timeoutInterval(); }
    void setTimeoutInterval(double seconds) { siteRequest_->setTimeoutInterval(seconds); }

    // The probe's outcome.
    void httpRequestDidComplete(RLHTTPRequest& request) override;
    void httpRequestDidFailWithError(RLHTTPRequest& request, std::string_view error) override;

private:
    void handleFlags(net::ReachabilityFlags flags);
    void probe(std::string_view connectionType);
    void reportAvailable(std::string_view connectionType);
    void reportNotReachable();
    void stopTimeoutTimer();

    std::weak_ptr<RLSiteReachabilityDelegate> delegate_;
    std::optional<fnd::URL> siteURL_;
    std::shared_ptr<net::NetworkReachability> reachability_;
    std::weak_ptr<fnd::RunLoop> loop_;  // where the target is scheduled
    std::shared_ptr<RLHTTPRequest> siteRequest_;
    std::shared_ptr<fnd::Timer> timeoutTimer_;
    std::string lastCheckStatus_;  // empty: nothing told yet
};
