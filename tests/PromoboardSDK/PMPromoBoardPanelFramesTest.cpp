#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationFooterView.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationHeaderView.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationPoweredByView.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "PromoClientTestSupport.h"
#include "PromoPictureTestSupport.h"

#include "support/SettingsFile.h"

#include "uikit/Application.h"
#include "uikit/Device.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using promo_test::firstPixel;
using promo_test::Pixel;
using promo_test::png;
using promo_test::runUntil;

namespace {

using promo_test::PhoneIdiom;

using Header = PMPromoBoardNotificationHeaderView;
using Footer = PMPromoBoardNotificationFooterView;
using Strip = PMPromoBoardNotificationPoweredByView;
using Store = PMPromoBoardNotificationTableDelegate;

using promo_test::translated;

const Pixel kRed{255, 255, 0, 0};
const Pixel kBlue{255, 0, 0, 255};

class PanelFramesTest : public promo_test::PromoClientTest {
protected:
    void SetUp() override
    {
        PromoClientTest::SetUp();
        PMSDKConfig::sharedInstance().resetForTesting();
    }
    // Every picture asked for has its answer before the next test.
    void TearDown() override
    {
        EXPECT_TRUE(promo_test::lookupEmpties());
        PromoClientTest::TearDown();
    }
    // The paths of the pictures asked for.
    std::vector<std::string> pictureRequests() const
    {
        std::vector<std::string> paths;
        for (const auto& request : service->requests())
            if (request.path.starts_with("/static/"))
                paths.push_back(request.path);
        return paths;
    }
    bool requested(const std::string& path) const
    {
        const auto paths = pictureRequests();
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    }
};

// ---- header -------------------------------------------------------------------

TEST_F(PanelFramesTest, TheHeaderCountsThePendingNotificationsOnTheCounterNotificationOnly)
{
    store()->setNotifications({PMSDKNotification::notificationWithObject(notification(1)),
                               PMSDKNotification::notificationWithObject(notification(2)),
                               PMSDKNotification::notificationWithObject(notification(3))});
    const auto header = Header::initWithFrame(ui::Rect(0, 0, 320, 44));
    EXPECT_EQ(header->notificationsLabel()->text(), "Notifications");
    fnd::NotificationCenter::defaultCenter().post(std::string(Store::kCounterNeedsUpdateNotification));
    EXPECT_EQ(header->notificationsLabel()->text(), "Notifications (3)");

    header->removeObservers();
    store()->setNotifications({PMSDKNotification::notificationWithObject(notification(1))});
    fnd::NotificationCenter::defaultCenter().post(std::string(Store::kCounterNeedsUpdateNotification));
    EXPECT_EQ(header->notificationsLabel()->text(), "Notifications (3)");
}

TEST_F(PanelFramesTest, TheDefaultHeaderShowsCloseWithTheFetchedIcon)
{
    service->addImage("close.png", png(kRed, 18, 18));
    const auto header = Header::initWithFrame(ui::Rect(0, 0, 320, 44));
    const ui::Float hh = PMSDKConfig::floatFromKey("kAFheaderHeight");
    EXPECT_EQ(header->headerHeight(), 44);
    EXPECT_EQ(header->red(), -1);
    EXPECT_EQ(header->notificationsLabel()->frame(), ui::Rect(0, 0, 320, hh - 2));
    EXPECT_EQ(header->closeButton()->frame(), ui::Rect(220, 0, 100, hh - 2));
    ASSERT_NE(header->closeIcon(), nullptr);
    EXPECT_EQ(header->closeIcon()->frame(), ui::Rect(82, 0, 18, 18));
    EXPECT_EQ(header->closeIcon()->superview(), header->closeButton().get());
    ASSERT_TRUE(runUntil([&] { return firstPixel(*header->closeIcon()) == kRed; }));
    EXPECT_TRUE(requested("/static/sdk/ios/close.png"));
    // A picture for another address (an earlier root) is not the icon's.
    header->showCloseIcon("http://127.0.0.1:1/close.png", gfx::Image::fromData([] {
                              const std::string bytes = png(kBlue, 18, 18);
                              return fnd::Data(bytes.begin(), bytes.end());
                          }()));
    EXPECT_EQ(firstPixel(*header->closeIcon()), kRed);
}

TEST_F(PanelFramesTest, TheFullScreenHeaderHasAGradientCloseButtonAndNoIcon)
{
    PhoneIdiom phone;
    PMSDKConfig::initWithConfigType(PMSDKConfig::kStyleFullScreen);
    PMSDKConfig::sharedInstance().setStyle(PMSDKConfig::kStyleFullScreen);
    const auto header = Header::initWithFrame(ui::Rect(0, 0, 320, 44));
    const ui::Float hh = PMSDKConfig::floatFromKey("kAFheaderHeight");
    EXPECT_EQ(header->closeIcon(), nullptr);
    ASSERT_NE(dynamic_cast<PMSDKGradientButton*>(header->closeButton().get()), nullptr);
    const ui::Rect close = header->closeButton()->frame();
    EXPECT_EQ(close.origin.x, 252);
    EXPECT_NEAR(close.origin.y, hh / 6 - 2, 1e-4);
    EXPECT_EQ(close.size, (ui::Size{60, hh * 0.66666f}));
    EXPECT_EQ(header->closeButton()->titleLabel()->text(), translated("CLOSE"));
    EXPECT_TRUE(pictureRequests().empty());
}

// ---- footer -------------------------------------------------------------------

TEST_F(PanelFramesTest, TheFootersButtonsBySizeOfDevice)
{
    struct Case {
        bool phone;
        ui::Rect feedback, clear;
    } cases[] = {
        {false, {std::floor(320 - 260 - 3.f), 5, 260, 30}, {3, 5, 260, 30}},
        {true, {std::floor(320 - 130 - 3.f), 5, 130, 32}, {3, 5, 130, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone ? "phone" : "pad");
        std::optional<PhoneIdiom> phone;
        if (c.phone)
            phone.emplace();
        const auto footer = Footer::initWithFrame(ui::Rect(0, 0, 320, 40));
        EXPECT_EQ(footer->feedbackButton()->frame(), c.feedback);
        EXPECT_EQ(footer->clearButton()->frame(), c.clear);
        EXPECT_EQ(footer->backButton()->frame(), ui::Rect(10, 5, 100, 30));
        EXPECT_TRUE(footer->backButton()->isHidden());
        EXPECT_EQ(footer->backButton()->alpha(), 0);
        EXPECT_EQ(footer->backButton()->titleLabel()->text(), "\u00AB " + translated("BACK"));
        EXPECT_FALSE(footer->feedbackButton()->isHidden());
        EXPECT_FALSE(footer->clearButton()->isHidden());
    }
}

TEST_F(PanelFramesTest, WithoutSendFeedbackOnlyMarkAllAsReadShows)
{
    PMSDKConfig::sharedInstance().setShowSendFeedbackButton(false);
    const auto footer = Footer::initWithFrame(ui::Rect(0, 0, 320, 40));
    EXPECT_TRUE(footer->feedbackButton()->isHidden());
    EXPECT_FALSE(footer->clearButton()->isHidden());
}

TEST_F(PanelFramesTest, TheFooterIconsLandOnTheirButtonsByTag)
{
    service->addImage("feedback@2x.png", png(kRed, 20, 20));
    service->addImage("read@2x.png", png(kBlue, 20, 20));
    const auto footer = Footer::initWithFrame(ui::Rect(0, 0, 320, 40));
    const auto shows = [](const PMSDKGradientButton& button, Pixel pixel) {
        return button.imageView() && firstPixel(*button.imageView()) == pixel;
    };
    ASSERT_TRUE(
        runUntil([&] { return shows(*footer->feedbackButton(), kRed) && shows(*footer->clearButton(), kBlue); }));
    EXPECT_EQ(footer->feedbackButton()->iconPosition(), PMSDKGradientButton::kIconLeftOfTitle);
    EXPECT_TRUE(requested("/static/sdk/ios/feedback@2x.png"));
    EXPECT_TRUE(requested("/static/sdk/ios/read@2x.png"));

    // A picture for an address that is not the tag's button's, or for no
    // known tag, changes nothing.
    const std::string bytes = png(kBlue, 20, 20);
    const auto blue = gfx::Image::fromData(fnd::Data(bytes.begin(), bytes.end()));
    footer->showIcon(Footer::kFeedbackTag, service->imageURL("read@2x.png"), blue);
    footer->showIcon("otherTag", service->rootURL() + "static/sdk/ios/feedback@2x.png", blue);
    EXPECT_TRUE(shows(*footer->feedbackButton(), kRed));
}

TEST_F(PanelFramesTest, TheFooterForwardsItsTwoActionsToItsDelegate)
{
    struct Recorder : PMPromoBoardNotificationFooterViewDelegate {
        std::vector<std::pair<std::string, ui::Control*>> heard;
        void actionSendFeedback(ui::Control* sender) override { heard.emplace_back("feedback", sender); }
        void actionClear(ui::Control* sender) override { heard.emplace_back("clear", sender); }
    };
    const auto footer = Footer::initWithFrame(ui::Rect(0, 0, 320, 40));
    footer->feedbackButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // no delegate yet
    const auto recorder = std::make_shared<Recorder>();
    footer->set_delegate(recorder);
    footer->feedbackButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    footer->clearButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    const decltype(recorder->heard) expected = {{"feedback", footer->feedbackButton().get()},
                                                {"clear", footer->clearButton().get()}};
    EXPECT_EQ(recorder->heard, expected);
}

// ---- powered-by strip -------------------------------------------------------------

TEST_F(PanelFramesTest, TheLogoAtScaleTwoNarrowsTheText)
{
    service->addImage("promoserve_logo@2x.png", png(kRed, 60, 28));
    const auto strip = Strip::initWithFrame(ui::Rect(0, 0, 320, 16));
    EXPECT_EQ(strip->poweredBy()->frame(), ui::Rect(0, 2, 320, 14));
    EXPECT_EQ(strip->poweredBy()->text(), translated("POWEREDBY"));
    ASSERT_TRUE(runUntil([&] { return strip->logoImageView()->image() != nullptr; }));
    EXPECT_EQ(strip->logoImageView()->image()->scale(), 2);
    EXPECT_EQ(strip->logoImageView()->frame(), ui::Rect(290, 2, 30, 14));
    EXPECT_EQ(strip->poweredBy()->frame(), ui::Rect(0, 2, 290, 14));
}

TEST_F(PanelFramesTest, WithoutTheLogoTheTextKeepsTheFullWidth)
{
    const auto strip = Strip::initWithFrame(ui::Rect(0, 0, 320, 16));
    ASSERT_TRUE(runUntil([&] { return requested("/static/sdk/ios/promoserve_logo@2x.png"); }));
    ASSERT_TRUE(promo_test::lookupEmpties());
    EXPECT_EQ(strip->logoImageView()->image(), nullptr);
    EXPECT_EQ(strip->logoImageView()->frame(), ui::Rect(320, 2, 0, 14));
    EXPECT_EQ(strip->poweredBy()->frame(), ui::Rect(0, 2, 320, 14));
}

TEST_F(PanelFramesTest, ThePromptsAnswersRecordDeclinedAndAcceptedAndOpenTheMakersSite)
{
    testing_support::writeSettingsFile(service->settings() + "promotion_maker_site = maker://example\n");
    std::vector<std::string> opened;
    ui::Application::sharedApplication().registerURLScheme("maker", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const auto strip = Strip::initWithFrame(ui::Rect(0, 0, 320, 16));
    ui::AlertView alert("", "", strip, "No", {"Yes"});
    const auto recorded = [] {
        std::vector<int> codes;
        for (const fnd::Value& record :
             pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{}))
            codes.push_back(int(record["e"].intValue()));
        return codes;
    };
    strip->alertViewClickedButtonAtIndex(alert, 0);
    ASSERT_TRUE(runUntil([&] { return recorded() == std::vector<int>{17}; }));
    EXPECT_TRUE(opened.empty());
    strip->alertViewClickedButtonAtIndex(alert, 1);
    ASSERT_TRUE(runUntil([&] { return recorded() == std::vector<int>{17, 16}; }));
    EXPECT_EQ(opened, std::vector<std::string>{"maker://example/fromsdk"});
    ui::Application::sharedApplication().unregisterURLScheme("maker");
}

TEST_F(PanelFramesTest, ResizingDrawsIntoANewPictureOfTheSize)
{
    const std::string bytes = png(kRed, 60, 28);
    const auto image = gfx::Image::fromData(fnd::Data(bytes.begin(), bytes.end()));
    const auto resized = Strip::resizeImage(image, ui::Size{30, 14});
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->size(), (ui::Size{30, 14}));
    EXPECT_EQ(Strip::resizeImage(image, ui::Size{0, 0}), nullptr);
}

}  // namespace
