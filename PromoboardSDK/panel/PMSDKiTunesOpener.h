#pragma once

#include "network/URLConnection.h"
#include "uikit/AlertView.h"

#include "foundation/URL.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Opens store pages in the store application: directly by application id,
// or by following a referral link's redirects first (the store page is the
// last address that answered with a redirect). The store's host is the
// setting `app_store_host`; without it no deep link is opened (logged).
class PMSDKiTunesOpener final : public net::URLConnectionDelegate,
                                public ui::AlertViewDelegate,
                                public std::enable_shared_from_this<PMSDKiTunesOpener> {
public:
    static constexpr std::string_view kStoreScheme = "itms-apps";

    static std::shared_ptr<PMSDKiTunesOpener> sharedInstance();

    // The store deep links, or nothing without a store host.
    static std::optional<std::string> infoPageLink(const std::string& appId);
    static std::optional<std::string> reviewPageLink(const std::string& appId);
    // The review page as the web view's review alert opens it.
    static std::optional<std::string> latestReviewsPageLink(const std::string& appId);

    void openReferralURL(const fnd::URL& url);
    void openInfoPageForAppId(const std::string& appId);
    void openReviewPageForAppId(const std::string& appId);

    const std::optional<fnd::URL>& iTunesURL() const { return iTunesURL_; }
    // Whether a referral link is being followed.
    bool isFollowing() const { return connection_ != nullptr; }

    std::optional<net::URLRequest> connectionWillSendRequest(net::URLConnection& connection,
                                                             const net::URLRequest& request,
                                                             const net::HTTPURLResponse& redirectResponse) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;
    void connectionDidFailWithError(net::URLConnection& connection, const fnd::Error& error) override;

private:
    std::optional<fnd::URL> iTunesURL_;
    std::shared_ptr<net::URLConnection> connection_;
};
