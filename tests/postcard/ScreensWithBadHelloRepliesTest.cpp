// The client's first screens against a service that answers its hello badly:
// the screens that need no hello keep working, the message screen's way on
// says what went wrong and stays, and goes on once the service answers again.

#include "PostcardScreenTestSupport.h"
#include "PostcardSessionTestSupport.h"

#include "postcard/screens/PCCropViewController.h"
#include "postcard/screens/PCLandingViewController.h"
#include "postcard/screens/PCMessageViewController.h"
#include "postcard/screens/PCPostcardController.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/service/PCServiceSettings.h"
#include "postcard/views/PCLoadingView.h"

#include "support/LogCapture.h"
#include "support/RealTimeWait.h"
#include "support/SettingsFile.h"

#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PostcardFakeService;

// A hello fails after at most this many requests.
constexpr int kHelloAttempts = 4;

class PostcardBadReplies : public postcard_test::PostcardSessionTest, protected postcard_test::ScreenDriving {
protected:
    void TearDown() override
    {
        service->releaseAll();
        EXPECT_TRUE(waitForTransfersToEnd()) << service->log();
        PCScreenRegistry::registerMaker(PCScreenRegistry::kContactsViewController, {});
        ui::AlertView::dismissAllWithoutCallbacks();
        PostcardSessionTest::TearDown();
    }

    template <class Screen>
    Screen* top() const
    {
        return client ? dynamic_cast<Screen*>(client->topViewController()) : nullptr;
    }
    // Taps `control` as a finger would and waits for `arrived` with no screen sliding in.
    bool tapAndWait(ui::View* control, const std::function<bool()>& arrived)
    {
        return driver.tap(control) && waitLive([&] { return arrived() && !client->isTransitioning(); });
    }
    bool waitLive(const std::function<bool()>& condition)
    {
        return testing_support::waitInRealTime(driver, condition, 60);
    }

    std::shared_ptr<PCPostcardController> client;
};

TEST_F(PostcardBadReplies, TheScreensWorkAndTheMessagesWayOnShowsTheErrorUntilTheServiceRecovers)
{
    PostcardFakeService::Reply serverError;
    serverError.status = 500;
    serverError.contentType = "text/html";
    serverError.body = "<html><body><h1>500 Internal Server Error</h1></body></html>";
    PostcardFakeService::Reply reset;
    reset.fault = "reset";
    PostcardFakeService::Reply silence;
    silence.fault = "hold";
    struct Case {
        const char* name;
        PostcardFakeService::Reply reply;
    };
    const Case cases[] = {{"500 with HTML", serverError}, {"a reset", reset}, {"silence", silence}};

    testing_support::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Silence ends in the request's time-out, kept short here.
        testing_support::writeSettingsFile(service->settingsText() + std::string(kPostcardRequestTimeoutSetting) +
                                           " = 1\n");
        for (int attempt = 0; attempt < 2 * kHelloAttempts; ++attempt)
            service->enqueue("/hello", c.reply);
        const size_t hellosBefore = service->requestsTo("/hello").size();

        auto photo = gfx::Image::make(*gfx::Bitmap::create(3600, 2700, gfx::AlphaInfo::NoneSkipFirst,
                                                           std::vector<uint8_t>(size_t(3600) * 2700 * 4, 0x80)));
        client = PCPostcardController::create({photo}, PCProductTypePostcard,
                                              std::string(PostcardFakeService::kApplicationKey), {});
        ASSERT_TRUE(client);
        // The recipient list after the message screen, in place of the one
        // the client registers when it is made.
        registerStandIn(PCScreenRegistry::kContactsViewController, "contacts");
        // Signed in, the way on after the message is the next screen, with no sign-in first.
        PCSessionManager::sharedManager()->updateCardApiAuthentication(true);
        driver.setRootViewController(client);
        ASSERT_TRUE(waitLive([&] { return service->requestsTo("/hello").size() > hellosBefore; }));

        ASSERT_TRUE(tapAndWait(top<PCLandingViewController>()->continueButton(),
                               [&] { return top<PCCropViewController>() != nullptr; }));
        ASSERT_TRUE(tapAndWait(top<PCCropViewController>()->continueButton(),
                               [&] { return top<PCMessageViewController>() != nullptr; }));
        EXPECT_FALSE(ui::AlertView::visibleAlert()) << "no screen so far needed the hello";

        auto* message = top<PCMessageViewController>();
        ASSERT_TRUE(driver.tap(message->continueButton()));
        ASSERT_TRUE(waitLive([&] { return ui::AlertView::visibleAlert() != nullptr; })) << service->log();
        EXPECT_EQ(client->topViewController(), message) << "stays";
        ui::AlertView::dismissAllWithoutCallbacks();
        ASSERT_TRUE(waitLive([&] { return !overlayIn(*message->view()); })) << "the waiting overlay goes";

        // The service answers again.
        service->dropScripted("/hello");
        ASSERT_TRUE(tapAndWait(message->continueButton(), [&] {
            return client->topViewController()->title() == "contacts";
        })) << service->log();
        EXPECT_FALSE(ui::AlertView::visibleAlert());

        EXPECT_TRUE(waitForTransfersToEnd()) << service->log();
        driver.setRootViewController(nullptr);
        client = nullptr;
    }
    for (const char* secret : {PostcardFakeService::kApplicationKey, PostcardFakeService::kHelloKey,
                               PostcardFakeService::kIssuedVerification})
        EXPECT_FALSE(log.contains(secret)) << log.text();
}

}  // namespace
