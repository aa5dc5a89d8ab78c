#include "NewsTestSupport.h"

#include "NewsManager/BannerButton.h"
#include "NewsManager/ShowedNews.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/Window.h"

namespace news_test {
namespace {

class BannerOverlayTest : public NewsTest {
protected:
    ui::ImageView* frameView() const
    {
        return driver.findOfType<ui::ImageView>(
            [](const ui::ImageView& view) { return view.frame() == ui::Rect(0, 0, 1024, 768); });
    }
    BannerButton* button(const std::string& title) const
    {
        return driver.findOfType<BannerButton>(
            [&](const BannerButton& b) { return b.titleForState(ui::ControlStateNormal) == title; });
    }
    // The campaign stored and shown, its link pointing at `link`.
    void showCampaignLinkingTo(const std::string& link)
    {
        fnd::Value feed = campaign("autumn", {});
        feed.mutableDictionary()["buttons"].mutableArray()[1].mutableDictionary()["action"] = link;
        storeDueCampaign(feed, {3});
        manager_->showBanner();
        ASSERT_TRUE(overlay());
    }
    // Records what the application is asked to open, per scheme.
    void recordOpenedURLs(std::initializer_list<const char*> schemes)
    {
        for (const char* scheme : schemes)
            ui::Application::sharedApplication().registerURLScheme(scheme, [this](const std::string& url) {
                opened_.push_back(url);
                return true;
            });
    }

    std::vector<std::string> opened_;
};

TEST_F(BannerOverlayTest, TheOverlayShowsTheFirstFrameTheTextAndTheButtons)
{
    storeDueCampaign(campaign("autumn", {}), {3, 5});
    manager_->showBanner();

    ASSERT_TRUE(overlay());
    ui::View* root = driver.window().rootViewController()->view().get();
    EXPECT_EQ(overlay()->superview(), root);
    EXPECT_EQ(overlay()->frame(), root->frame());
    ui::ImageView* frame = frameView();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->contentMode(), ui::ContentMode::ScaleAspectFit);
    ASSERT_TRUE(frame->image());
    EXPECT_EQ(frame->image()->pixelWidth(), 3);
    EXPECT_FALSE(frame->isAnimating());
    EXPECT_TRUE(frame->animationImages().empty()) << "not animated: the first frame alone";

    auto* text = driver.findOfType<ui::Label>([](const ui::Label& l) { return l.text() == "Autumn looks are here"; });
    ASSERT_TRUE(text);
    EXPECT_EQ(text->frame(), ui::Rect(0, 0, 1024, 20));
    EXPECT_EQ(text->textAlignment(), ui::TextAlignment::Center);

    struct Expected {
        const char* title;
        ui::Rect frame;
        const char* action;
    };
    for (const Expected& e : {Expected{"Close", {900, 20, 100, 40}, "close"},
                              Expected{"Learn more", {412, 700, 200, 44}, "https://example.test/autumn"}}) {
        BannerButton* b = button(e.title);
        ASSERT_TRUE(b) << e.title;
        EXPECT_EQ(b->frame(), e.frame);
        EXPECT_EQ(b->strUrl(), e.action);
        EXPECT_EQ(b->superview(), overlay());
    }
    EXPECT_TRUE(manager_->isShowingNews());
    EXPECT_EQ(ShowedNews::currentState(showedNews()), "loaded");
}

TEST_F(BannerOverlayTest, AnimatedFramesPlayAsOneCycleRepeatedOnlyWhenAsked)
{
    struct Case {
        bool isRepeat;
        int repeatCount;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.isRepeat ? "repeat" : "once");
        fnd::Value feed = campaign("animated", {});
        auto& settings = feed.mutableDictionary()["banner"].mutableDictionary();
        settings["isAnimated"] = true;
        settings["isRepeat"] = c.isRepeat;
        settings["countSeconds"] = 4.7;  // whole seconds only
        storeDueCampaign(feed, {3, 5});
        manager_->showBanner();

        ui::ImageView* frame = frameView();
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->animationImages().size(), 2u);
        EXPECT_EQ(frame->animationImages()[1]->pixelWidth(), 5);
        EXPECT_EQ(frame->animationDuration(), 4);
        EXPECT_EQ(frame->animationRepeatCount(), c.repeatCount);
        EXPECT_TRUE(frame->isAnimating());
        overlay()->removeFromSuperview();
    }
}

TEST_F(BannerOverlayTest, CloseRemovesTheOverlayEvenOffline)
{
    showCampaignLinkingTo("https://example.test/autumn");
    routes_->setTable(std::nullopt);
    ASSERT_TRUE(driver.tap(button("Close")));
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(driver.visibleAlert());
}

TEST_F(BannerOverlayTest, ALinkOfflineSaysSoAndKeepsTheOverlay)
{
    recordOpenedURLs({"https"});
    showCampaignLinkingTo("https://example.test/autumn");
    routes_->setTable(net::RoutingTable(loopbackOnlyRoutes()));
    ASSERT_TRUE(driver.tap(button("Learn more")));
    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "No Internet Connection");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Ok");
    EXPECT_TRUE(overlay());
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(driver.pressAlertButton("Ok"));
    EXPECT_TRUE(overlay());
}

// A web link goes to the desktop's opener; a link to anything else is not
// followed, and the overlay goes either way.
TEST_F(BannerOverlayTest, OnlineOnlyWebLinksAreOpened)
{
    struct Case {
        const char* link;
        bool opens;
    };
    const Case cases[] = {
        {"http://example.test/news", true},
        {"https://example.test/autumn", true},
        {"file:///etc/passwd", false},
        {"kestrova-partner://install", false},
    };
    recordOpenedURLs({"http", "https", "file", "kestrova-partner"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        opened_.clear();
        showCampaignLinkingTo(c.link);
        ASSERT_TRUE(driver.tap(button("Learn more")));
        EXPECT_EQ(opened_, c.opens ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        EXPECT_FALSE(overlay());
        EXPECT_FALSE(driver.visibleAlert());
    }
}

TEST_F(BannerOverlayTest, ShowedBannerShowsOnlyADueCampaign)
{
    storeDueCampaign(campaign("autumn", {}), {3});
    manager_->showBanner();
    ASSERT_TRUE(manager_->isShowingNews());
    overlay()->removeFromSuperview();

    manager_->showedBanner();
    EXPECT_FALSE(manager_->isShowingNews()) << "the campaign was shown already";
    EXPECT_FALSE(overlay());

    ShowedNews::setCurrentState(kNewsStateNeedShow);
    manager_->showedBanner();
    EXPECT_TRUE(manager_->isShowingNews());
    EXPECT_TRUE(overlay());
}

TEST_F(BannerOverlayTest, TheSharedManagerIsTheFeedSourceOnceInstalled)
{
    NewsManager& shared = NewsManager::sharedNewsManager();
    EXPECT_EQ(&NewsManager::sharedNewsManager(), &shared);
    NewsFeedSource::setShared(&shared);
    EXPECT_EQ(&NewsFeedSource::shared(), &shared);
    NewsFeedSource::setShared(nullptr);
    EXPECT_NE(&NewsFeedSource::shared(), &shared);
}

}  // namespace
}  // namespace news_test
