#include "PromoboardSDK/panel/PMSDKiTunesOpener.h"

#include "services/AppStoreHost.h"

#include "uikit/Application.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"

namespace {

std::optional<std::string> storeLink(const std::string& pathAndQuery)
{
    const fnd::Result<std::string> read = fnd::Settings::shared().host(svc::kAppStoreHostSetting);
    if (!read) {
        fnd::log("no store page opened: " + read.error().localizedDescription());
        return std::nullopt;
    }
    const std::string& host = *read;
    if (host.empty()) {
        fnd::log("no store page opened: the setting " + std::string(svc::kAppStoreHostSetting) + " is not set");
        return std::nullopt;
    }
    return std::string(PMSDKiTunesOpener::kStoreScheme) + "://" + host + pathAndQuery;
}

void openOutside(const std::optional<std::string>& link)
{
    if (link && !ui::Application::sharedApplication().openURL(*link))
        fnd::log("nothing opens " + *link);
}

}  // namespace

std::shared_ptr<PMSDKiTunesOpener> PMSDKiTunesOpener::sharedInstance()
{
    static const auto instance = std::make_shared<PMSDKiTunesOpener>();
    return instance;
}

// The application id comes from pages and notifications: encoded, so that
// it stays one query value.
std::optional<std::string> PMSDKiTunesOpener::infoPageLink(const std::string& appId)
{
    return storeLink("/WebObjects/MZStore.woa/wa/viewSoftware?mt=8&id=" + fnd::percentEncode(appId));
}

std::optional<std::string> PMSDKiTunesOpener::reviewPageLink(const std::string& appId)
{
    return storeLink("/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" +
                     fnd::percentEncode(appId));
}

std::optional<std::string> PMSDKiTunesOpener::latestReviewsPageLink(const std::string& appId)
{
    return storeLink("/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + fnd::percentEncode(appId) +
                     "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software");
}

void PMSDKiTunesOpener::openInfoPageForAppId(const std::string& appId) { openOutside(infoPageLink(appId)); }

void PMSDKiTunesOpener::openReviewPageForAppId(const std::string& appId) { openOutside(reviewPageLink(appId)); }

void PMSDKiTunesOpener::openReferralURL(const fnd::URL& url)
{
    if (connection_)
        connection_->cancel();
    iTunesURL_ = url;
    connection_ = net::URLConnection::connectionWithRequest(net::URLRequest(url), shared_from_this());
}

std::optional<net::URLRequest>
PMSDKiTunesOpener::connectionWillSendRequest(net::URLConnection&, const net::URLRequest& request,
                                             const net::HTTPURLResponse& redirectResponse)
{
    iTunesURL_ = redirectResponse.URL();
    return request;
}

void PMSDKiTunesOpener::connectionDidFinishLoading(net::URLConnection&)
{
    connection_.reset();
    if (iTunesURL_)
        openOutside(iTunesURL_->absoluteString());
}

void PMSDKiTunesOpener::connectionDidFailWithError(net::URLConnection&, const fnd::Error& error)
{
    connection_.reset();
    fnd::log("the referral link " + (iTunesURL_ ? iTunesURL_->absoluteString() : std::string()) +
             " failed: " + error.localizedDescription());
}
