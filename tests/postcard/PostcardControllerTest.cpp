// The client's entry: what it refuses, what it starts at the service, the
// host's options, and how it reacts to the service's signals.

#include "PostcardSessionTestSupport.h"

#include "postcard/screens/PCLandingViewController.h"
#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCPostcardController.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCPhotoManager.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"

#include "support/RealTimeWait.h"

#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {

using postcard_test::kTestApplicationKey;

struct RecordingPostcardDelegate : PCPostcardControllerDelegate {
    int finished = 0;
    int cancelled = 0;
    std::vector<std::pair<int64_t, std::string>> failures;  // code, "title / reason"
    void postcardControllerDidFinish(PCPostcardController&) override { ++finished; }
    void postcardControllerDidCancel(PCPostcardController&) override { ++cancelled; }
    void postcardControllerDidFailInitiationWithError(PCPostcardController&, const fnd::Error& error) override
    {
        failures.emplace_back(
            error.code, error.localizedDescription() + " / " + error.userInfo[kPCLocalizedFailureReasonKey].string());
    }
};

gfx::ImageRef picture(int width, int height)
{
    return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipFirst,
                                                 std::vector<uint8_t>(size_t(width) * height * 4, 0x80)));
}

ui::Button& buttonOf(const ui::BarButtonItem& item) { return static_cast<ui::Button&>(*item.customView()); }

// The fake service with no session stored, a headless window on the phone
// (the pad's cases switch), and a recording host.
class PostcardController : public postcard_test::PostcardSessionTest {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
        PCModalManager::sharedManager().resetForTesting();
        host = std::make_shared<ui::ViewController>();
        driver.setRootViewController(host);
    }
    void TearDown() override
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        PCModalManager::sharedManager().resetForTesting();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PostcardSessionTest::TearDown();
    }

    std::shared_ptr<PCPostcardController> start(gfx::ImageRef image = picture(640, 480),
                                                std::optional<std::string> key = kTestApplicationKey)
    {
        return PCPostcardController::create({std::move(image)}, PCProductTypePostcard, std::move(key), delegate);
    }
    size_t hellos() const { return service->requestsTo("/hello").size(); }

    ui::HeadlessDriver driver;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<RecordingPostcardDelegate> delegate = std::make_shared<RecordingPostcardDelegate>();
};

TEST_F(PostcardController, RefusesImagesAndAnAbsentKeyRuleByRule)
{
    const std::string tooMany = "Incorrect number of images / The PCProductTypePostcard requires 1 image.";
    const std::string notImage =
        "Invalid type of image given / The PCPostcardController will only accept an array of UIImage objects.";
    const std::string noKey = "Empty application key / The PCPostcardController requires an application key.";
    struct Case {
        const char* name;
        std::vector<gfx::ImageRef> images;
        std::optional<std::string> key;
        std::vector<std::pair<int64_t, std::string>> failures;
    };
    const std::vector<Case> cases = {
        {"two images, one null", {picture(8, 8), nullptr}, kTestApplicationKey, {{100, tooMany}, {101, notImage}}},
        {"no image", {}, kTestApplicationKey, {{100, tooMany}}},
        {"only a null", {nullptr}, kTestApplicationKey, {{101, notImage}}},
        {"absent key", {picture(8, 8)}, std::nullopt, {{200, noKey}}},
        {"empty key", {picture(8, 8)}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = std::make_shared<RecordingPostcardDelegate>();
        auto controller = PCPostcardController::create(c.images, PCProductTypePostcard, c.key, recorder);
        EXPECT_EQ(controller == nullptr, !c.failures.empty());
        EXPECT_EQ(recorder->failures, c.failures);
        EXPECT_EQ(recorder->cancelled + recorder->finished, 0);
    }

    auto gone = std::make_shared<RecordingPostcardDelegate>();
    std::weak_ptr<RecordingPostcardDelegate> weakGone = gone;
    gone.reset();
    EXPECT_EQ(
        PCPostcardController::create({picture(8, 8), nullptr}, PCProductTypePostcard, kTestApplicationKey, weakGone),
        nullptr);
}

TEST_F(PostcardController, StartsAFreshHelloAndAsksForTheAccountOnlyWhenSignedIn)
{
    auto controller = start();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->configManager(), PCConfigManager::sharedManager());
    EXPECT_EQ(controller->photoManager(), PCPhotoManager::sharedManager());
    EXPECT_EQ(controller->sessionManager(), PCSessionManager::sharedManager());
    EXPECT_EQ(controller->avatarManager(), PCAvatarManager::sharedManager());
    EXPECT_EQ(controller->routeManager(), PCRouteManager::sharedManager());
    EXPECT_EQ(controller->analyticsLogger(), PCAnalyticsLogger::sharedManager());
    EXPECT_EQ(controller->configManager()->applicationKey(), kTestApplicationKey);
    EXPECT_TRUE(controller->helloManager()) << "a hello runs at once";
    ASSERT_TRUE(waitFor([&] { return hellos() == 1 && !controller->helloManager(); })) << service->log();
    const auto hello = service->requestsTo("/hello").at(0);
    EXPECT_EQ(hello.form.at("verification"),
              PCHelloManager::firstVerificationToken(testing_support::PostcardFakeService::kDeviceIdentifier,
                                                     testing_support::PostcardFakeService::kHelloKey));
    EXPECT_EQ(hello.form.at("appkey"), kTestApplicationKey);
    EXPECT_TRUE(service->requestsTo("/account_info").empty()) << "nothing stored";

    fnd::UserDefaults::standard().setObject(fnd::Value(std::string("fake-verification-0001")),
                                            PCSessionManager::kVerificationDefaultsKey);
    fnd::UserDefaults::standard().setBool(true, PCSessionManager::kLoggedIntoCardApiDefaultsKey);
    auto signedIn = start();
    ASSERT_TRUE(waitFor([&] { return hellos() == 2 && !service->requestsTo("/account_info").empty(); }))
        << service->log();
}

TEST_F(PostcardController, APrintSizedPhotoSkipsTheCropAndTheStartIsReportedOnAppearance)
{
    struct Case {
        int width, height;
        bool skipped;
    };
    for (const Case& c : {Case{1800, 1200, true}, Case{1200, 1800, true}, Case{1800, 1201, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto controller = start(picture(c.width, c.height));
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->shouldSkipCrop(), c.skipped);
        EXPECT_EQ(controller->routeManager()->shouldSkipCrop(), c.skipped);
        if (c.skipped) {
            EXPECT_TRUE(waitFor([&] { return controller->photoManager()->firstFinalAsset().has_value(); }))
                << "the print copy is made at once";
        }
    }

    ui::Application& application = ui::Application::sharedApplication();
    application.setStatusBarHidden(true);
    auto controller = start(picture(1800, 1200));
    const size_t before = eventsNamed("EVENT_onStart").size();
    host->presentModalViewController(controller, false);
    driver.advance(0.1);
    EXPECT_FALSE(application.isStatusBarHidden()) << "shown while the client is up";
    ASSERT_TRUE(waitFor([&] { return eventsNamed("EVENT_onStart").size() == before + 1; })) << service->log();
    const auto form = eventsNamed("EVENT_onStart").back().form;
    const std::string parameters = form.count("parameters") ? form.at("parameters") : "";
    for (const char* expected : {"\"skip_crop\":\"yes\"", "\"skip_personalize\":\"no\"", "\"avatar\":\"no\""})
        EXPECT_NE(parameters.find(expected), std::string::npos) << expected << " in " << parameters;
    host->dismissModalViewControllerAnimated(false);
    driver.advance(0.1);
    EXPECT_TRUE(application.isStatusBarHidden()) << "restored";
    application.setStatusBarHidden(false);
}

TEST_F(PostcardController, RecipientsNeedANameAStreetAndAPlaceAndKeepOnlyText)
{
    auto controller = start();
    ASSERT_TRUE(controller);
    using fnd::Value;
    controller->setRecipients(Value::array({
        Value::dictionary({{"name", "Zip Only"}, {"street1", "1 Elm"}, {"zipcode", "60601"}}),
        Value::dictionary({{"name", "No Place"}, {"street1", "2 Oak"}, {"country", "Canada"}}),
        Value::dictionary({{"name", "Abroad"},
                           {"street1", "3 Pine"},
                           {"street2", "Flat 4"},
                           {"country", "Japan"},
                           {"city", int64_t(7)},
                           {"state", "Kanto"},
                           {"zipcode", "100"}}),
        Value::dictionary({{"name", "City"}, {"street1", "5 Ash"}, {"country", "Japan"}, {"city", "Tokyo"}}),
        Value::dictionary({{"street1", "6 Yew"}, {"zipcode", "1"}}),
        Value("not an address"),
    }));
    EXPECT_EQ(controller->recipients(),
              Value::array({
                  Value::dictionary({{"name", "Zip Only"}, {"street1", "1 Elm"}, {"postalcode", "60601"}}),
                  Value::dictionary({{"name", "Abroad"},
                                     {"street1", "3 Pine"},
                                     {"street2", "Flat 4"},
                                     {"state", "Kanto"},
                                     {"country", "Japan"},
                                     {"postalcode", "100"}}),
                  Value::dictionary({{"name", "City"}, {"street1", "5 Ash"}, {"city", "Tokyo"}, {"country", "Japan"}}),
              }));
    EXPECT_EQ(controller->recipients(), controller->configManager()->recipients());
}

TEST_F(PostcardController, HostOptionsReachTheManagers)
{
    auto controller = start();
    ASSERT_TRUE(controller);
    controller->setShouldSkipPersonalize(true);
    EXPECT_TRUE(controller->routeManager()->shouldSkipPersonalize());
    controller->setShouldSkipCrop(true);
    EXPECT_TRUE(controller->routeManager()->shouldSkipCrop());
    EXPECT_TRUE(waitFor([&] { return controller->photoManager()->firstFinalAsset().has_value(); }));

    controller->setMessage("Greetings from the lake");
    EXPECT_TRUE(waitFor([&] { return controller->message() == std::optional<std::string>("Greetings from the lake"); }))
        << "fitted to the card on a global queue";

    ASSERT_TRUE(waitFor([&] { return controller->avatarManager()->hasLoaded(); }));
    controller->setProfilePhoto(picture(200, 200));
    ASSERT_TRUE(waitFor([&] { return controller->profilePhoto() != nullptr; }));
    EXPECT_EQ(controller->profilePhoto()->pixelWidth(), 200);

    auto other = std::make_shared<RecordingPostcardDelegate>();
    controller->setPostcardDelegate(other);
    EXPECT_EQ(controller->postcardDelegate(), other);
    controller->setDelegate({});  // ignored: nothing to see, nothing breaks
    EXPECT_EQ(controller->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskPortrait));
}

TEST_F(PostcardController, TheLandingScreenHasCancelAndLaterScreensShareOneBackItem)
{
    auto controller = start();
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->viewControllers().size(), 1u);
    auto* landing = dynamic_cast<PCLandingViewController*>(controller->topViewController());
    ASSERT_TRUE(landing);
    const auto cancel = landing->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(cancel && cancel->customView());
    EXPECT_EQ(buttonOf(*cancel).titleForState(ui::ControlStateNormal), "Cancel");
    EXPECT_TRUE(landing->navigationItem().titleView()) << "the client's title label";

    host->presentModalViewController(controller, false);
    auto second = std::make_shared<ui::ViewController>();
    auto third = std::make_shared<ui::ViewController>();
    controller->pushViewController(second, false);
    controller->pushViewController(third, false);
    const auto back = second->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    EXPECT_EQ(back, third->navigationItem().leftBarButtonItem()) << "one shared item";
    EXPECT_EQ(buttonOf(*back).titleForState(ui::ControlStateNormal), "Back");
    EXPECT_TRUE(third->navigationItem().hidesBackButton());
    EXPECT_TRUE(third->navigationItem().titleView());

    buttonOf(*back).sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    driver.advance(1);
    EXPECT_EQ(controller->topViewController(), second.get());
    buttonOf(*cancel).sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->cancelled, 1);
}

TEST_F(PostcardController, TwoVerificationErrorsShowOneAlertSignOutTwiceAndReturnToTheLandingScreen)
{
    auto controller = start();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(waitFor([&] { return hellos() == 1 && !controller->helloManager(); }));
    host->presentModalViewController(controller, false);
    controller->pushViewController(std::make_shared<ui::ViewController>(), false);
    controller->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.advance(1);

    fnd::UserDefaults::standard().setBool(true, PCSessionManager::kLoggedIntoCardApiDefaultsKey);
    int signOuts = 0;
    auto observation = fnd::NotificationCenter::defaultCenter().observe(
        PCSessionManagerDidChangeCardApiAuthorizationNotification, nullptr,
        [&](const fnd::Notification&) { signOuts += controller->sessionManager()->loggedIntoCardApi() ? 0 : 1; });
    fnd::NotificationCenter::defaultCenter().post(std::string(PCCardApiDidReceiveVerificationErrorNotification));
    fnd::NotificationCenter::defaultCenter().post(std::string(PCCardApiDidReceiveVerificationErrorNotification));
    EXPECT_EQ(signOuts, 2);
    EXPECT_FALSE(controller->sessionManager()->verification());
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), PCPostcardController::kVerifyErrorTitle);
    EXPECT_EQ(driver.visibleAlert()->message(), PCPostcardController::kVerifyErrorMessage);

    driver.advance(0.4);
    EXPECT_EQ(controller->viewControllers().size(), 3u) << "not yet";
    driver.advance(0.2);
    driver.advance(1);
    EXPECT_EQ(controller->viewControllers().size(), 1u);

    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_FALSE(driver.visibleAlert()) << "one alert only";
    ASSERT_TRUE(waitFor([&] { return hellos() == 3; })) << "two new hellos; " << service->log();

    // The alert is gone: the next error shows it again.
    fnd::NotificationCenter::defaultCenter().post(std::string(PCCardApiDidReceiveVerificationErrorNotification));
    EXPECT_TRUE(driver.visibleAlert());
}

// On the pad the screens present cards, not platform modals: a card a stack
// screen owns (the sign-in form) must close with the walk back to the
// landing screen, or it stays up with nothing under it to push onto.
TEST_F(PostcardController, AVerificationErrorClosesACardAStackScreenOwns)
{
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
    auto controller = start();
    ASSERT_TRUE(controller);
    host->presentModalViewController(controller, true);
    driver.advance(1);
    auto& cards = PCModalManager::sharedManager()._modalViewPairs();
    ASSERT_EQ(cards.size(), 1u);
    auto asking = std::make_shared<ui::ViewController>();
    controller->pushViewController(asking, false);
    PCModalManager::sharedManager().presentViewController(std::make_shared<ui::ViewController>(), asking, true);
    driver.advance(1);
    ASSERT_TRUE(cards[0]->pairWithOwner(asking.get()) || cards.size() == 2u) << "the sign-in card is up";

    fnd::NotificationCenter::defaultCenter().post(std::string(PCCardApiDidReceiveVerificationErrorNotification));
    driver.advance(0.5);
    driver.advance(1);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->presentedViewController, controller);
    EXPECT_FALSE(cards[0]->pairWithOwner(asking.get())) << "the sign-in card stayed";
    EXPECT_EQ(controller->viewControllers().size(), 1u);
}

TEST_F(PostcardController, AnInvalidKeyCancelsAQuarterSecondLaterAndAFinishedOrderFinishes)
{
    auto controller = start();
    ASSERT_TRUE(controller);
    fnd::NotificationCenter::defaultCenter().post(std::string(PCHelloManagerDidReceiveInvalidAppKeyNotification));
    driver.advance(0.2);
    EXPECT_EQ(delegate->cancelled, 0);
    driver.advance(0.1);
    EXPECT_EQ(delegate->cancelled, 1);

    fnd::NotificationCenter::defaultCenter().post(std::string(PCOrderDidProcessNotification));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(delegate->cancelled, 1);

    // At the fake: an empty key reaches the service, which refuses it.
    controller.reset();
    auto refused = start(picture(640, 480), "");
    ASSERT_TRUE(refused);
    ASSERT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return delegate->cancelled == 2; }, 20))
        << service->log();
    EXPECT_EQ(service->requestsTo("/hello").back().form.at("appkey"), "");
}

}  // namespace
