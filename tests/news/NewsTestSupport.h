#pragma once

#include "NewsManager/NewsManager.h"

#include "support/LogCapture.h"
#include "support/ScreenTest.h"
#include "support/loopback/TestServers.h"

#include "network/RoutingTableProvider.h"

#include "foundation/URL.h"
#include "foundation/Value.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace news_test {

// The feed's Last-Modified time of most tests, and a later one.
inline constexpr time_t kFeedTime = 1'700'000'000;
inline constexpr time_t kLaterFeedTime = kFeedTime + 3600;

// A fresh manager of its own over a headless window with a root screen, the
// network reachable (a test provider's routing table), no proxy, and the
// news host served by nginx on 127.0.0.1: the feed at its path, frames under
// /files/frames/. Every frame is a PNG told apart by its width.
class NewsTest : public testing_support::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static testing_support::NginxServer& nginx();

    fnd::URL feedURL() const;
    std::string frameURL(const std::string& name) const;
    // A URL on a port nothing listens on.
    static std::string closedPortURL(const std::string& path);

    // Serves `feed` as the feed, last modified at `modified`.
    void serveFeed(const fnd::Value& feed, time_t modified = kFeedTime);
    void serveFeedBytes(const std::string& bytes, time_t modified = kFeedTime);
    void removeFeed();
    // Serves a PNG `width` pixels wide as frames/<name>; its URL.
    std::string serveFrame(const std::string& name, int width);
    std::string serveFile(const std::string& relativePath, const std::string& bytes);

    // A feed of a campaign: a text, the frames, one "close" button and one link.
    static fnd::Value campaign(const fnd::Value& id, const std::vector<std::string>& frames,
                               const std::string& repeatNews = "0");

    // No stored feed, frames or news defaults: as on a first launch.
    static void forgetNews();

    // newsWithURL, then waits until the fetch and its frame downloads end;
    // false when they did not end.
    bool fetch(bool needShow = false);

    // The campaign as a finished download leaves it: the feed, frames of
    // these widths and a due entry, so that it can be shown without the network.
    void storeDueCampaign(const fnd::Value& feed, const std::vector<int>& frameWidths);

    // The overlay's view, when it is on screen.
    ui::View* overlay() const;

    std::shared_ptr<net::FixedRoutingTable> routes_;
    std::shared_ptr<NewsManager> manager_;
    testing_support::LogCapture log_;
};

// A PNG `width` pixels wide and 2 high.
std::string png(int width);
// What is in the NewsData folder, by name.
std::vector<std::string> newsDataFiles();
// The stored feed's bytes, "" when there is none.
std::string storedFeed();
// The width of the frame file of that number, 0 when it does not decode.
int frameWidth(size_t index);
fnd::Value::Array showedNews();

net::RoutingTable onlineRoutes();
net::RoutingTable loopbackOnlyRoutes();

}  // namespace news_test
