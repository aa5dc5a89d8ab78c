#include "NewsTestSupport.h"

#include "NewsManager/Banner.h"
#include "NewsManager/ShowedNews.h"

#include "support/ScopedFileHooks.h"

#include "uikit/Application.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace news_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class NewsFeedTest : public NewsTest {};

fnd::Value entry(const std::string& id, const std::string& state, const std::string& repeat,
                 const std::string& repeated)
{
    return fnd::Value::dictionary(
        {{"id", id}, {"isLoading", state}, {"countRepeat", repeat}, {"countRepeated", repeated}});
}

bool hasFrameFile()
{
    auto files = newsDataFiles();
    return std::any_of(files.begin(), files.end(), [](const std::string& name) {
        return fnd::lowercaseString(name).find("banner") != std::string::npos;
    });
}

TEST_F(NewsFeedTest, OfflineOrUnreadableFlagsDoNothingAtAll)
{
    serveFeed(campaign("autumn", {serveFrame("a.png", 3)}));
    storeDueCampaign(campaign("summer", {}, "1"), {7});
    const auto before = showedNews();
    for (const auto& routes : {std::optional(loopbackOnlyRoutes()), std::optional<net::RoutingTable>()}) {
        routes_->setTable(routes);
        manager_->newsWithURL(feedURL(), true);
        EXPECT_FALSE(manager_->isDownloading());
        fnd::RunLoop::main().runFor(0.3);
        EXPECT_EQ(showedNews(), before) << "the repeat count moved";
        EXPECT_FALSE(overlay());
        EXPECT_EQ(newsDataFiles(), (std::vector<std::string>{"banner_0.png", "news.plist"}));
        EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(kLastUpdateNewsKey).isDate()) << "a feed was read";
    }
}

TEST_F(NewsFeedTest, ANewCampaignIsDownloadedThenShownAtTheNextFetch)
{
    const fnd::Value feed = campaign("autumn", {serveFrame("a0.png", 3), serveFrame("a1.png", 5)}, "0");
    serveFeed(feed);
    std::vector<std::string> atomicWrites;
    std::vector<std::string> statesWhileWritingFrames;
    testing_support::ScopedAtomicWriteHook hook([&](fnd::FileManager::AtomicWriteStage stage, const std::string& path) {
        if (stage == fnd::FileManager::AtomicWriteStage::Commit) {
            atomicWrites.push_back(fnd::Paths::lastPathComponent(path));
            if (path.ends_with(".png"))
                statesWhileWritingFrames.push_back(showedNews().back()["isLoading"].string());
        }
        return 0;
    });

    ASSERT_TRUE(fetch());
    EXPECT_THAT(atomicWrites, testing::IsSupersetOf({"news.plist", "banner_0.png", "banner_1.png"}));
    EXPECT_THAT(statesWhileWritingFrames, ElementsAre("loading", "loading"));
    EXPECT_THAT(showedNews(), ElementsAre(entry("autumn", "needShow", "0", "0")));
    EXPECT_EQ(frameWidth(0), 3);
    EXPECT_EQ(frameWidth(1), 5);
    auto stored = fnd::PropertyList::propertyListWithContentsOfFile(
        fnd::Paths::appendingPathComponent(Banner::getLibraryNewsDataPath(), "news.plist"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, feed);
    EXPECT_EQ(fnd::UserDefaults::standard().objectForKey(kLastUpdateNewsKey),
              fnd::Value(fnd::Date::fromTimeIntervalSince1970(kFeedTime)));
    EXPECT_FALSE(overlay()) << "shown in the fetch that downloaded it";

    ASSERT_TRUE(fetch(true));
    EXPECT_TRUE(overlay());
    EXPECT_TRUE(manager_->isShowingNews());
    EXPECT_THAT(showedNews(), ElementsAre(entry("autumn", "loaded", "0", "0")));
}

TEST_F(NewsFeedTest, AnUnchangedFeedChangesNothing)
{
    serveFeed(campaign("autumn", {serveFrame("u0.png", 3)}));
    ASSERT_TRUE(fetch());
    const auto before = showedNews();
    const std::string feedBefore = storedFeed();

    // Same id, another body, the same Last-Modified; then an older one.
    for (time_t modified : {kFeedTime, kFeedTime - 60}) {
        fnd::Value changed = campaign("autumn", {serveFrame("u1.png", 9)});
        changed.mutableDictionary()["text"] = "Changed";
        serveFeed(changed, modified);
        ASSERT_TRUE(fetch());
        EXPECT_EQ(showedNews(), before);
        EXPECT_EQ(storedFeed(), feedBefore);
        EXPECT_EQ(newsDataFiles(), (std::vector<std::string>{"banner_0.png", "news.plist"}));
        EXPECT_EQ(frameWidth(0), 3);
    }
}

TEST_F(NewsFeedTest, ACampaignWhoseDependingApplicationIsInstalledIsStoredButNeitherLoadedNorShown)
{
    bool opened = false;
    ui::Application::sharedApplication().registerURLScheme("kestrova-partner",
                                                           [&](const std::string&) { return opened = true; });
    fnd::Value feed = campaign("partner", {serveFrame("p0.png", 3)});
    feed.mutableDictionary()["depending"] = fnd::Value::array({"kestrova-other://", "kestrova-partner://open"});
    serveFeed(feed);

    ASSERT_TRUE(fetch(true));
    EXPECT_EQ(newsDataFiles(), std::vector<std::string>{"news.plist"});
    EXPECT_THAT(showedNews(), IsEmpty());
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(opened);
}

// With "repeatNews" N the campaign is due at the first fetch after its frames
// are complete and again every N + 1 fetches; "0" shows it once.
TEST_F(NewsFeedTest, RepeatsFollowTheCampaignsCount)
{
    struct Case {
        std::string repeatNews;
        std::vector<int> shownAtFetches;
    };
    time_t modified = kFeedTime;
    for (const Case& c : {Case{"2", {1, 4, 7}}, Case{"0", {1}}}) {
        SCOPED_TRACE("repeatNews " + c.repeatNews);
        modified += 60;
        serveFeed(campaign("repeat-" + c.repeatNews, {serveFrame("r.png", 3)}, c.repeatNews), modified);
        ASSERT_TRUE(fetch(true));
        ASSERT_EQ(showedNews().back()["isLoading"], fnd::Value("needShow"));
        std::vector<int> shown;
        for (int n = 1; n <= 7; ++n) {
            ASSERT_TRUE(fetch(true));
            if (manager_->isShowingNews())
                shown.push_back(n);
            if (overlay())
                overlay()->removeFromSuperview();
        }
        EXPECT_EQ(shown, c.shownAtFetches);
    }
}

// Counting fetches would make it due with frames missing, and a due campaign
// never has its frames fetched again.
TEST_F(NewsFeedTest, ACampaignStillLoadingIsNotMadeDueByTheRepeatCount)
{
    serveFeed(campaign("stuck", {serveFrame("s0.png", 3), ""}, "1"));
    ASSERT_TRUE(fetch(true));
    ASSERT_THAT(showedNews(), ElementsAre(entry("stuck", "loading", "1", "1")));
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(fetch(true));
        EXPECT_THAT(showedNews(), ElementsAre(entry("stuck", "loading", "1", "1")));
        EXPECT_FALSE(overlay());
    }
}

TEST_F(NewsFeedTest, AMissingOrUnreadableFeedForgetsTheCampaignsAndTheirFrames)
{
    struct Case {
        const char* name;
        bool missing;
        std::string body;
    };
    for (const Case& c :
         {Case{"404", true, ""}, Case{"not a property list", false, "<html><body>Oops</body></html>"}}) {
        SCOPED_TRACE(c.name);
        storeDueCampaign(campaign("autumn", {}), {3, 5});
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(
            fnd::Paths::appendingPathComponent(Banner::getLibraryNewsDataPath(), "Old-BANNER.txt"), "x"));
        if (c.missing)
            removeFeed();
        else
            serveFeedBytes(c.body);

        ASSERT_TRUE(fetch(true));
        EXPECT_FALSE(hasFrameFile()) << testing::PrintToString(newsDataFiles());
        EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(kShowedNewsKey).isNull());
        // nginx's 404 page is no property list either.
        EXPECT_EQ(log_.count("News wasn't fetched. Got error:"), 1u);
        log_.clear();
    }
}

TEST_F(NewsFeedTest, AFeedWithoutIdOrWholeRepeatCountChangesNothing)
{
    struct Case {
        const char* name;
        const char* key;
        fnd::Value value;  // null removes the key
    };
    const Case cases[] = {
        {"no id", "id", nullptr},
        {"repeat x", "repeatNews", "x"},
        {"repeat negative", "repeatNews", "-1"},
        {"repeat a number", "repeatNews", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeDueCampaign(campaign("autumn", {}), {3});
        const auto before = showedNews();
        fnd::Value feed = campaign("winter", {serveFrame("w.png", 9)}, "1");
        if (c.value.isNull())
            feed.mutableDictionary().erase(c.key);
        else
            feed.mutableDictionary()[c.key] = c.value;
        serveFeed(feed, kLaterFeedTime);

        ASSERT_TRUE(fetch());
        EXPECT_EQ(showedNews(), before);
        EXPECT_EQ(newsDataFiles(), (std::vector<std::string>{"banner_0.png", "news.plist"}));
        EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(kLastUpdateNewsKey).isDate());
        EXPECT_EQ(log_.count("News feed ignored"), 1u);
        log_.clear();
    }
}

TEST_F(NewsFeedTest, FramesAlreadyOnDiskAreKept)
{
    // An earlier fetch got the first of two frames, then the feed was republished.
    ShowedNews::store({entry("autumn", "loading", "0", "0")});
    fnd::UserDefaults::standard().setObject(fnd::Value(fnd::Date::fromTimeIntervalSince1970(kFeedTime)),
                                            kLastUpdateNewsKey);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(Banner::framePath(0), png(11)));
    serveFeed(campaign("autumn", {serveFrame("k0.png", 3), serveFrame("k1.png", 5)}), kLaterFeedTime);

    ASSERT_TRUE(fetch());
    EXPECT_EQ(frameWidth(0), 11) << "the frame on disk was fetched again";
    EXPECT_EQ(frameWidth(1), 5);
    EXPECT_THAT(showedNews(), ElementsAre(entry("autumn", "needShow", "0", "0")));
}

// However a fetch ends, the application delegate may start the next one.
TEST_F(NewsFeedTest, EveryEndingClearsIsDownloading)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* finalState;  // of the current entry, "" for none
        bool feedOnClosedPort = false;
    };
    const Case cases[] = {
        {"feed unreachable", [] {}, "", true},
        {"no frames", [&] { serveFeed(campaign("none", {})); }, "needShow"},
        {"empty frame URL",
         [&] {
             serveFeed(campaign("empty", {serveFrame("e.png", 3), ""}));
         },
         "loading"},
        {"all frames present",
         [&] {
             ASSERT_TRUE(fnd::FileManager::writeFileAtomically(Banner::framePath(0), png(4)));
             ShowedNews::store({entry("present", "loading", "0", "0")});
             serveFeed(campaign("present", {serveFrame("e.png", 3)}));
         },
         "needShow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetNews();
        c.arrange();
        manager_->newsWithURL(c.feedOnClosedPort ? *fnd::URL::parse(closedPortURL("news.plist")) : feedURL(), false);
        EXPECT_TRUE(manager_->isDownloading());
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return !manager_->isDownloading(); }, 20));
        EXPECT_EQ(ShowedNews::currentState(showedNews()), c.finalState);
        EXPECT_FALSE(manager_->banner());
    }
}

}  // namespace
}  // namespace news_test
