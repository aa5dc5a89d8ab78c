#include "NewsTestSupport.h"

#include "NewsManager/Banner.h"
#include "NewsManager/ShowedNews.h"

#include "uikit/ImageView.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace news_test {
namespace {

class FrameDownloadTest : public NewsTest {
protected:
    // The failed tries of frames so far (each logs one "error" line).
    size_t failedTries() const
    {
        auto lines = log_.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("error "); });
    }
    bool waitForFailedTries(size_t count)
    {
        return fnd::RunLoop::main().runUntil([&] { return failedTries() >= count; }, 20) && failedTries() == count;
    }
    // Starts a fetch of a one-frame campaign and lets every retry happen.
    void fetchUntilTheFrameIsGivenUp(const std::string& frameURL)
    {
        serveFeed(campaign("retry", {frameURL}));
        manager_->newsWithURL(feedURL(), false);
        ASSERT_TRUE(waitForFailedTries(1));
        for (double pause : {2.0, 4.0, 8.0}) {
            const size_t before = failedTries();
            driver.advance(pause);
            ASSERT_TRUE(waitForFailedTries(before + 1)) << "no retry " << pause << " s later";
        }
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !manager_->isDownloading(); }, 20));
    }
};

TEST_F(FrameDownloadTest, AFailingFrameIsRetriedThreeTimesAfterGrowingPausesThenGivenUp)
{
    serveFeed(campaign("retry", {closedPortURL("frame.png")}));
    manager_->newsWithURL(feedURL(), false);
    ASSERT_TRUE(waitForFailedTries(1));
    for (double pause : {2.0, 4.0, 8.0}) {
        EXPECT_TRUE(manager_->isDownloading());
        const size_t before = failedTries();
        driver.advance(pause - 0.1);
        fnd::RunLoop::main().runFor(0.1);
        EXPECT_EQ(failedTries(), before) << "retried before the " << pause << " s pause ended";
        driver.advance(0.1);
        ASSERT_TRUE(waitForFailedTries(before + 1));
    }
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return !manager_->isDownloading(); }, 20));
    EXPECT_EQ(ShowedNews::currentState(showedNews()), "loading");
    EXPECT_FALSE(manager_->banner());
    driver.advance(60);
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_EQ(failedTries(), 4u) << "4 tries in all";
}

TEST_F(FrameDownloadTest, OnlyWebFramesAreFetched)
{
    serveFeed(campaign("schemes", {"ftp://127.0.0.1:21/frame.png", "file:///etc/passwd", serveFrame("web.png", 6)}));
    ASSERT_TRUE(fetch());
    EXPECT_EQ(failedTries(), 0u) << log_.text();
    EXPECT_EQ(log_.count("not an http or https URL"), 2u);
    EXPECT_EQ(newsDataFiles(), (std::vector<std::string>{"banner_0.png", "news.plist"}));
    EXPECT_EQ(frameWidth(0), 6);
    EXPECT_EQ(ShowedNews::currentState(showedNews()), "needShow");
}

TEST_F(FrameDownloadTest, OversizedOrNonImageFramesCountAsFailed)
{
    struct Case {
        const char* name;
        std::string body;
        const char* logged;
    };
    const Case cases[] = {
        {"21 MiB", std::string(size_t(21) << 20, 'x'), "larger than 20971520 bytes"},
        {"HTML page", "<html><body>Not here</body></html>", "is not an image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        fetchUntilTheFrameIsGivenUp(serveFile("bad.png", c.body));
        EXPECT_EQ(failedTries(), 4u);
        EXPECT_EQ(log_.count(c.logged), 4u) << log_.text();
        EXPECT_EQ(newsDataFiles(), std::vector<std::string>{"news.plist"});
        EXPECT_EQ(ShowedNews::currentState(showedNews()), "loading");
        forgetNews();
    }
}

TEST_F(FrameDownloadTest, AnOversizedFeedIsRefusedAndChangesNothing)
{
    storeDueCampaign(campaign("autumn", {}), {3});
    const auto before = showedNews();
    fnd::Value feed = campaign("huge", {serveFrame("h.png", 4)});
    feed.mutableDictionary()["text"] = std::string(size_t(2) << 20, 'n');
    serveFeed(feed, kLaterFeedTime);

    ASSERT_TRUE(fetch());
    EXPECT_TRUE(log_.contains("larger than 1048576 bytes")) << log_.text();
    EXPECT_EQ(showedNews(), before);
    EXPECT_EQ(frameWidth(0), 3);
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(kLastUpdateNewsKey).isDate());
}

// Names sorted as text would play banner_10 before banner_2.
TEST_F(FrameDownloadTest, TwelveFramesPlayInDownloadOrder)
{
    std::vector<std::string> frames;
    for (int width = 1; width <= 12; ++width)
        frames.push_back(serveFrame("f" + std::to_string(width) + ".png", width));
    fnd::Value feed = campaign("twelve", frames);
    feed.mutableDictionary()["banner"].mutableDictionary()["isAnimated"] = true;
    serveFeed(feed);
    ASSERT_TRUE(fetch());
    // Other files named "banner" in any case follow the numbered ones, by name.
    const std::string folder = Banner::getLibraryNewsDataPath();
    ASSERT_TRUE(
        fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder, "a_banner.png"), png(20)));
    ASSERT_TRUE(
        fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder, "Banner-extra.png"), png(21)));

    manager_->showBanner();
    auto* imageView =
        driver.findOfType<ui::ImageView>([](const ui::ImageView& view) { return !view.animationImages().empty(); });
    ASSERT_TRUE(imageView);
    std::vector<int> widths;
    for (const auto& image : imageView->animationImages())
        widths.push_back(image->pixelWidth());
    EXPECT_EQ(widths, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21, 20}));
}

}  // namespace
}  // namespace news_test
