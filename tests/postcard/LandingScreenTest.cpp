#include "PostcardPhotoTestSupport.h"

#include "postcard/screens/PCLandingViewController.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/session/PCPhotoManager.h"

#include "graphics/Text.h"

#include "uikit/AlertView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/NavigationController.h"

#include "foundation/UserDefaults.h"

#include "support/RealTimeWait.h"

#include <gtest/gtest.h>

using testing_support::PostcardFakeService;

namespace {

// The landing screen as the root of a navigation stack, against the fake
// service with a signed-out session; the crop screen is a stand-in.
class PostcardLandingScreen : public postcard_test::PostcardSessionTest {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
        PCScreenRegistry::registerMaker(PCScreenRegistry::kCropView, [](const PCScreenArguments&) {
            auto next = std::make_shared<ui::ViewController>();
            next->setTitle("crop");
            return next;
        });
        router = PCRouteManager::init();
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForTransfersToEnd()) << service->log();
        PCScreenRegistry::registerMaker(PCScreenRegistry::kCropView, {});
        ui::AlertView::dismissAllWithoutCallbacks();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PostcardSessionTest::TearDown();
    }

    // Shows the landing screen over a new photo manager holding `images`,
    // without turning the main loop (so no display copy has arrived yet).
    void open(std::vector<gfx::ImageRef> images)
    {
        photos = PCPhotoManager::initWithAssets(std::move(images), 0);
        landing = PCLandingViewController::create();
        landing->configureForPresentationWithPhotoManager(photos);
        nav = std::make_shared<ui::NavigationController>(landing);
        driver.setRootViewController(nav);
    }
    bool photoShown() const { return landing->photoImageView()->image() != nullptr; }
    // The right bar button's title, or "" without one.
    std::string rightButtonTitle()
    {
        const auto& item = landing->navigationItem().rightBarButtonItem();
        auto* button = item ? dynamic_cast<ui::Button*>(item->customView().get()) : nullptr;
        return button ? button->currentTitle() : "";
    }
    void signIn()
    {
        session->updateVerification(PostcardFakeService::kIssuedVerification);
        session->updateCardApiAuthentication(true);
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<PCRouteManager> router;
    std::shared_ptr<PCPhotoManager> photos;
    std::shared_ptr<PCLandingViewController> landing;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(PostcardLandingScreen, PreviewPhotoAndTextFollowThePhotosOrientationAndTheIdiom)
{
    struct Case {
        int width, height;
        ui::UserInterfaceIdiom idiom;
        const char* preview;
        ui::Rect previewFrame, photoFrame, infoFrame;
    };
    using Idiom = ui::UserInterfaceIdiom;
    const Case cases[] = {
        {3600, 2700, Idiom::Phone, "landscape", {45, 72, 230, 186}, {66, 101, 187, 127}, {14, 277, 290, 56}},
        {1000, 1000, Idiom::Phone, "landscape", {45, 72, 230, 186}, {66, 101, 187, 127}, {14, 277, 290, 56}},
        {2700, 3600, Idiom::Phone, "portrait", {67, 56, 186, 230}, {97, 77, 127, 187}, {14, 290, 290, 56}},
        // On the pad the text starts where the preview ends.
        {3600, 2700, Idiom::Pad, "landscape_ipad", {40, 60, 460, 372}, {82, 118, 374, 254}, {14, 432, 290, 56}},
        {1000, 1000, Idiom::Pad, "landscape_ipad", {40, 60, 460, 372}, {82, 118, 374, 254}, {14, 432, 290, 56}},
        {2700, 3600, Idiom::Pad, "portrait_ipad", {112, 55, 316, 391}, {163, 90, 217, 319}, {14, 446, 290, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " + c.preview);
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(c.idiom);
        open({postcard_test::markedImage(c.width, c.height)});
        const auto preview =
            gfx::Image::named(std::string("Postcard.framework/Resources/bg_home_preview_") + c.preview + ".png");
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(landing->backgroundImageView()->image(), preview);
        EXPECT_EQ(landing->backgroundImageView()->frame(), c.previewFrame);
        EXPECT_EQ(landing->photoImageView()->frame(), c.photoFrame);
        EXPECT_EQ(landing->infoLabel()->frame(), c.infoFrame);
        // The text shows whole, on as many of its lines as it needs.
        const ui::Label& info = *landing->infoLabel();
        const ui::Float needed =
            gfx::sizeWithFont(info.text(), info.font(), {info.bounds().width(), 1e6f}, gfx::LineBreakMode::WordWrap)
                .height;
        EXPECT_GE(info.textRectForBounds(info.bounds(), info.numberOfLines()).height(), needed);
        EXPECT_EQ(landing->activityView()->center(), landing->photoImageView()->center());
    }
}

TEST_F(PostcardLandingScreen, WithoutAPhotoTheLayoutIsLandscapeAndTheSpinnerKeepsTurning)
{
    open({});
    EXPECT_EQ(landing->photoImageView()->frame(), ui::Rect(66, 101, 187, 127));
    ASSERT_TRUE(waitFor([&] { return photos->originalDisplayAssets().has_value(); }));
    EXPECT_FALSE(photoShown());
    EXPECT_TRUE(landing->activityView()->isAnimating());
}

TEST_F(PostcardLandingScreen, TheSpinnerTurnsUntilTheDisplayCopyComesAndALaterCopyReplacesIt)
{
    open({postcard_test::markedImage(3600, 2700)});
    auto* logo = dynamic_cast<ui::ImageView*>(landing->navigationItem().titleView().get());
    ASSERT_NE(logo, nullptr);
    EXPECT_NE(logo->image(), nullptr);
    EXPECT_EQ(logo->image(), gfx::Image::named(PCLandingViewController::kLogoImage));
    // The copies reach the manager on a later turn of the main loop.
    ASSERT_FALSE(photos->originalDisplayAssets().has_value());
    EXPECT_FALSE(photoShown());
    EXPECT_TRUE(landing->activityView()->isAnimating());
    ASSERT_TRUE(waitFor([&] { return photoShown(); }));
    EXPECT_FALSE(landing->activityView()->isAnimating());
    EXPECT_EQ(landing->photoImageView()->image()->size(),
              postcard_test::decoded(*photos->firstOriginalDisplayAsset())->size());

    // Copies made from another photo take the place of the first.
    auto other = PCPhotoManager::initWithAssets({postcard_test::markedImage(1200, 1800)}, 0);
    ASSERT_TRUE(waitFor([&] { return other->originalDisplayAssets().has_value(); }));
    landing->configureForPresentationWithPhotoManager(other);
    EXPECT_EQ(landing->photoImageView()->image()->size(),
              postcard_test::decoded(*other->firstOriginalDisplayAsset())->size());
    EXPECT_NE(landing->photoImageView()->image()->size(),
              postcard_test::decoded(*photos->firstOriginalDisplayAsset())->size());
}

TEST_F(PostcardLandingScreen, OnlyPortraitAndEachAppearanceIsLogged)
{
    open({postcard_test::markedImage(3600, 2700)});
    EXPECT_TRUE(landing->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    for (auto other : {ui::InterfaceOrientation::PortraitUpsideDown, ui::InterfaceOrientation::LandscapeLeft,
                       ui::InterfaceOrientation::LandscapeRight})
        EXPECT_FALSE(landing->shouldAutorotateToInterfaceOrientation(other));
    EXPECT_EQ(landing->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskPortrait));
    ASSERT_TRUE(waitFor([&] { return eventsNamed("VIEW_landing").size() == 1; })) << service->log();
}

TEST_F(PostcardLandingScreen, ContinueAsksTheRouterForTheFirstRouteAndPushesItsScreen)
{
    open({postcard_test::markedImage(3600, 2700)});
    ASSERT_TRUE(driver.tap(landing->continueButton()));
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 2; }));
    EXPECT_EQ(nav->viewControllers().back()->title(), "crop");
}

TEST_F(PostcardLandingScreen, LogOutComesWithTheSignInNotification)
{
    open({postcard_test::markedImage(3600, 2700)});
    EXPECT_EQ(rightButtonTitle(), "");
    signIn();
    EXPECT_EQ(rightButtonTitle(), "Log out") << "without reloading the screen";
    session->updateCardApiAuthentication(false);
    EXPECT_EQ(rightButtonTitle(), "");
}

TEST_F(PostcardLandingScreen, LoggingOutSignsOutAtOnceAndSaysSoWhateverTheNewHelloDoes)
{
    struct Case {
        const char* name;
        bool helloFails;
    };
    for (const Case& c : {Case{"hello answered", false}, Case{"hello fails", true}}) {
        SCOPED_TRACE(c.name);
        signIn();
        open({postcard_test::markedImage(3600, 2700)});
        ASSERT_EQ(rightButtonTitle(), "Log out") << "signed in before the screen showed";
        if (c.helloFails)
            for (int attempt = 0; attempt < 4; ++attempt)
                service->enqueueFault("/hello", "reset");
        const size_t hellosBefore = service->requestsTo("/hello").size();

        const auto& item = landing->navigationItem().rightBarButtonItem();
        ASSERT_TRUE(driver.tap(item->customView().get()));
        EXPECT_EQ(rightButtonTitle(), "") << "gone before the hello answers";
        const fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        EXPECT_FALSE(defaults.boolForKey(PCSessionManager::kLoggedIntoCardApiDefaultsKey));
        EXPECT_TRUE(defaults.objectForKey(PCSessionManager::kVerificationDefaultsKey).isNull());
        EXPECT_EQ(session->verification(), std::nullopt);
        ASSERT_NE(landing->helloManager(), nullptr);

        // A failed hello's retries wait on the loop's clock.
        ASSERT_TRUE(testing_support::waitInRealTime(
            driver, [&] { return landing->helloManager() == nullptr; }, 20))
            << service->log();
        EXPECT_GT(service->requestsTo("/hello").size(), hellosBefore);
        ASSERT_NE(ui::AlertView::visibleAlert(), nullptr);
        EXPECT_EQ(ui::AlertView::visibleAlert()->title(), "Success");
        EXPECT_EQ(ui::AlertView::visibleAlert()->message(), "You have been successfully logged out of your account.");
        EXPECT_EQ(rightButtonTitle(), "");
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

}  // namespace
