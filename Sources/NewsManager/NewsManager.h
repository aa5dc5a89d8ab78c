#pragma once

#include "NewsManager/Banner.h"
#include "NewsManager/BannerDelegate.h"
#include "NewsManager/NewsDownload.h"
#include "NewsManager/NewsFeedSource.h"

#include "uikit/ViewController.h"

#include "foundation/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The news banner: fetches the maker's feed, remembers the campaigns it met
// ("showedNews"), has a campaign's frames downloaded into the NewsData folder,
// and shows the full-screen announcement over the key window's root view once
// they are complete, again every few fetches when the campaign asks for it.
// A view controller only to hold the overlay view. Main thread only.
//
// A feed that cannot be trusted to describe a campaign (no "id", a
// "repeatNews" that is not a whole number, too large, or one that did not
// arrive) changes nothing: a damaged feed must not erase a running campaign.
// Only a feed that is plainly gone (404) or not a property list at all makes
// the manager forget its campaigns and their frames.
class NewsManager : public ui::ViewController, public NewsFeedSource, public BannerDelegate {
public:
    static constexpr std::string_view kFeedFileName = "news.plist";
    // A larger feed is refused: a campaign's description is a few hundred bytes.
    static constexpr size_t kMaxFeedBytes = size_t(1) << 20;

    // The one manager, made on first use; it lives for the whole run.
    static NewsManager& sharedNewsManager();
    NewsManager();
    ~NewsManager() override;

    // Does nothing offline. Otherwise counts a fetch for the current
    // campaign's repeats, shows it first when `needShow` and it is due, and
    // fetches the feed at `url`.
    void newsWithURL(const fnd::URL& url, bool needShow) override;
    bool isDownloading() const override { return isDownloading_; }
    // NO also releases the banner that was downloading frames.
    void setIsDownloading(bool downloading) override;

    // Builds the overlay from the stored feed and frames and shows it.
    void showBanner();
    // Takes note that the overlay went and shows a due campaign.
    void showedBanner();
    bool isShowingNews() const { return isShowingNews_; }
    // The banner on screen (or shown last). One that downloads frames is
    // held apart, so that a showing never cancels a download.
    const std::shared_ptr<Banner>& banner() const { return banner_; }

    // The steps of a fetch.
    static void updateBanner(const fnd::Value::Array& showedNews);
    static bool isNeedShowBanner(const fnd::Value::Array& showedNews);
    static bool dependingIsInstalled(const fnd::Value& depending);
    // The frame files: every file of the NewsData folder whose name contains
    // "banner" in any case; "banner_<n>.png" by their number, then the others
    // by name.
    static std::vector<std::string> getFramePathArray();
    static bool isEthernet();

private:
    // The feed download's end, with its body, status and header fields.
    void feedDidFinish(const NewsDownload::Outcome& outcome);
    void feedArrived(const NewsDownload::Reply& reply);
    void forgetCampaigns();
    void startFrameDownloads(const fnd::Value& feed);

    std::shared_ptr<Banner> banner_;
    std::shared_ptr<Banner> downloadingBanner_;
    bool isDownloading_ = false;
    bool isShowingNews_ = false;
    std::shared_ptr<NewsDownload> feedDownload_;
};
