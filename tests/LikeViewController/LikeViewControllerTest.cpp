// The like panel over a screen: its body slides down from above while the
// screen darkens, Back slides it up before the delegate hears, and each of
// its four buttons asks the share manager for one thing (nothing but the
// network alert when offline).

#include "LikeViewController/LikeViewController.h"

#include "FacebookShareTestSupport.h"

#include "ShareManager/UI/LikePreUploadingViewController.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "services/MailComposeViewController.h"

#include "uikit/TextField.h"
#include "uikit/TextView.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using facebook_share_test::FacebookShareTest;
using share_test::TestNetwork;
using Strings = std::vector<std::string>;

class Finishes : public LikeViewControllerDelegate {
public:
    void likeViewControllerDidFinish(LikeViewController& panel) override
    {
        ++count;
        bodyTopAtFinish = panel.movebleView()->frame().origin.y;
        panel.view()->removeFromSuperview();
    }
    int count = 0;
    ui::Float bodyTopAtFinish = 1;
};

class LikeViewControllerTest : public FacebookShareTest {
protected:
    void TearDown() override
    {
        if (panel && panel->isViewLoaded())
            panel->view()->removeFromSuperview();
        FacebookShareTest::TearDown();
    }

    // Lays a new panel over the screen, as the main screen does.
    void open()
    {
        panel = std::make_shared<LikeViewController>();
        panel->setDelegate(finishes);
        root->view()->addSubview(panel->view());
    }
    // The body's top edge as drawn now.
    ui::Float shownTop() const
    {
        const auto shown = panel->movebleView()->layer().presentation();
        return shown.position.y - shown.bounds.size.height / 2;
    }
    ui::Color shownBackground() const { return panel->view()->layer().presentation().backgroundColor; }
    ui::Float bodyHeight() const { return panel->movebleView()->frame().size.height; }

    std::shared_ptr<LikeViewController> panel;
    std::shared_ptr<Finishes> finishes = std::make_shared<Finishes>();
};

TEST_F(LikeViewControllerTest, SlidesDownOverADarkenedScreenAndBackSlidesUpBeforeTellingTheDelegate)
{
    open();
    const ui::Float height = bodyHeight();
    ASSERT_GT(height, 0);
    EXPECT_EQ(shownTop(), -height) << "one height up";
    EXPECT_EQ(shownBackground(), ui::Color::gray(0, 0.6f)) << "the screen darkens at once";
    driver.advance(LikeViewController::kSlideDuration / 2);
    EXPECT_GT(shownTop(), -height);
    EXPECT_LT(shownTop(), 0);
    driver.advance(LikeViewController::kSlideDuration / 2 + 0.01);
    EXPECT_EQ(shownTop(), 0);
    EXPECT_EQ(shownBackground(), ui::Color::gray(0, 0.6f));

    ASSERT_TRUE(driver.tapTitle("Back"));
    driver.advance(LikeViewController::kSlideDuration - 0.01);
    EXPECT_EQ(finishes->count, 0) << "not before the slide has ended";
    EXPECT_LT(shownTop(), 0);
    driver.advance(0.02);
    EXPECT_EQ(finishes->count, 1);
    EXPECT_EQ(finishes->bodyTopAtFinish, -height) << "slid up out of sight";
    EXPECT_EQ(panel->view()->backgroundColor(), ui::Color::clear());
    EXPECT_FALSE(panel->view()->superview());
}

TEST_F(LikeViewControllerTest, EachButtonAsksTheShareManagerForItsOperation)
{
    open();
    settle();

    ASSERT_TRUE(tapTitled("Recommend by Mail"));
    auto composer = std::dynamic_pointer_cast<svc::MailComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(composer) << "the composer holding the recommendation";
    const auto subjects = driver.findAll([](const ui::View& v) {
        auto* field = dynamic_cast<const ui::TextField*>(&v);
        return field && field->text() == "Lumetra";
    });
    EXPECT_EQ(subjects.size(), 1u);
    root->dismissModalViewControllerAnimated(false);
    settle();

    ASSERT_TRUE(tapTitled("Rate in the App Store"));
    EXPECT_EQ(openedURLs, Strings{facebook_share_test::kStoreURL});

    // Twitter, signed in: the editor holding the application's default tweet.
    const std::shared_ptr<VTTwitterShareManager>& twitter = manager->twitterShareManager();
    twitter->twitterOAuth()->setOauth_token("T");
    twitter->twitterOAuth()->setOauth_token_secret("S");
    twitter->twitterOAuth()->setOauth_token_authorized(true);
    ASSERT_TRUE(tapTitled("Tweet about It"));
    auto tweet = twitter->likePreUploadingViewController();
    ASSERT_TRUE(tweet) << "the tweet's editor";
    EXPECT_EQ(tweet->descriptionTextView()->text(), manager->defaultTwitterMessage());
    ASSERT_TRUE(driver.tap(tweet->cancelButton()));
    settle();
    EXPECT_FALSE(twitter->likePreUploadingViewController());
    twitter->twitterOAuth()->setOauth_token_authorized(false);

    ASSERT_TRUE(tapTitled("Like on Facebook"));
    EXPECT_EQ(client->calls, (Strings{"read user_about_me", "me", "sheet"}));
    auto editor = facebook()->likePreUploadingViewController();
    ASSERT_TRUE(editor) << "the like message's editor";
    EXPECT_EQ(editor->descriptionTextView()->text(), "Great photo editing app for iPad https://lumetra.example");
}

TEST_F(LikeViewControllerTest, OfflineEachButtonShowsOnlyTheNetworkAlert)
{
    network.set(TestNetwork::State::Offline);
    open();
    settle();
    for (const char* button : {"Recommend by Mail", "Rate in the App Store", "Like on Facebook", "Tweet about It"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(tapTitled(button));
        EXPECT_EQ(topAlert(), "Network is not available / Please, try again later");
        EXPECT_EQ(ui::AlertView::shownCount(), 1u);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(openedURLs.empty());
    EXPECT_TRUE(client->calls.empty());
    EXPECT_FALSE(manager->imageServicePreUploadingViewController());
    EXPECT_EQ(panel->view()->superview(), root->view().get()) << "the panel stays";
}

}  // namespace
