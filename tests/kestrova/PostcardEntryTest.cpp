// The postcard client from the main screen, end to end on the pad: the
// chooser's postcard button opens the client in its card against the fake
// service, and leaving it brings the chooser back.

#include "MainScreenTest.h"

#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"
#include "ShareManager/VTShareManager.h"

#include "postcard/PCCropViewController.h"
#include "postcard/PCHelloManager.h"
#include "postcard/PCLandingViewController.h"
#include "postcard/PCMessageViewController.h"
#include "postcard/PCModalManager.h"
#include "postcard/PCPostcardController.h"

#include "support/LogCapture.h"
#include "support/RealTimeWait.h"
#include "support/SettingsFile.h"
#include "support/loopback/PostcardFakeService.h"

#include "uikit/Button.h"
#include "uikit/Device.h"

#include <gtest/gtest.h>

namespace {

using kestrova_test::MainScreenTest;
using testing_support::PostcardFakeService;

class PostcardEntryTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PCModalManager::sharedManager().resetForTesting();
        service = PostcardFakeService::start();
    }
    void TearDown() override
    {
        PCModalManager::sharedManager().resetForTesting();
        MainScreenTest::TearDown();
    }

    static const std::vector<std::shared_ptr<PCModalViewControllerPair>>& cards()
    {
        return PCModalManager::sharedManager()._modalViewPairs();
    }
    std::shared_ptr<PCPostcardController> client() const
    {
        return cards().empty() ? nullptr
                               : std::dynamic_pointer_cast<PCPostcardController>(cards()[0]->presentedViewController);
    }
    template <class Screen>
    Screen* top() const
    {
        auto postcard = client();
        return postcard ? dynamic_cast<Screen*>(postcard->topViewController()) : nullptr;
    }
    // The main screen with a 3600 x 2700 photo and its chooser up.
    std::shared_ptr<ImageServiceSelectViewController> openChooser()
    {
        main = showMainScreenWithPhoto(3600, 2700);
        if (!tapTitled("Share"))
            return nullptr;
        return main->image_service_select_vc();
    }
    // The settings the fake wrote, with the key line replaced by `keyLine`.
    void writeSettingsWithKey(const std::string& keyLine)
    {
        std::string text = service->settingsText();
        const size_t at = text.find("postcard_application_key");
        text.erase(at, text.find('\n', at) + 1 - at);
        testing_support::writeSettingsFile(text + keyLine);
    }
    bool postcardBlockPending() const
    {
        return static_cast<bool>(VTShareManager::defaultManager()->shareWithSencerelyCompletionBlock());
    }
    size_t eventsNamed(const std::string& name) const
    {
        size_t count = 0;
        for (const auto& event : service->events())
            count += event.form.count("name") && event.form.at("name") == name;
        return count;
    }

    // The client's screen events the fake received, in order.
    std::vector<std::string> viewEvents() const
    {
        std::vector<std::string> names;
        for (const auto& event : service->events())
            if (event.form.count("name") && event.form.at("name").starts_with("VIEW_"))
                names.push_back(event.form.at("name"));
        return names;
    }
    // The top screen's bar button on the left: Cancel at the root, Back above it.
    ui::View* leftBarButton() const
    {
        auto postcard = client();
        const auto item = postcard ? postcard->topViewController()->navigationItem().leftBarButtonItem() : nullptr;
        return item ? item->customView().get() : nullptr;
    }
    // Taps `control` as a finger would, then waits for `arrived` with no
    // screen sliding in the client's stack.
    bool tapAndWait(ui::View* control, const std::function<bool()>& arrived)
    {
        return driver.tap(control) && waitLive([&] { return arrived() && !client()->isTransitioning(); });
    }

    // The service answers in real time while the cards' animations run on the driver's clock.
    bool waitLive(const std::function<bool()>& condition)
    {
        return testing_support::waitInRealTime(driver, condition, 30);
    }

    std::unique_ptr<PostcardFakeService> service;
    std::shared_ptr<KestrovaViewController> main;
};

TEST_F(PostcardEntryTest, ThePostcardButtonOpensTheClientInItsCardAndCancelBringsTheChooserBack)
{
    testing_support::LogCapture log;
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(tapTitled("Postcard"));
    ASSERT_TRUE(waitLive([&] {
        return top<PCLandingViewController>() && PCModalManager::sharedManager().visibleModalCount() == 1;
    })) << "the card slides in with the landing screen";
    EXPECT_EQ(cards()[0]->owner, chooser);
    EXPECT_TRUE(postcardBlockPending());
    EXPECT_FALSE(driver.visibleAlert());

    ASSERT_TRUE(waitLive([&] { return !service->requestsTo("/hello").empty(); })) << service->log();
    EXPECT_EQ(
        service->requestsTo("/hello")[0].form.at("verification"),
        PCHelloManager::firstVerificationToken(PostcardFakeService::kDeviceIdentifier, PostcardFakeService::kHelloKey));
    ASSERT_TRUE(waitLive([&] { return eventsNamed("EVENT_onStart") == 1; })) << service->log();

    // Continue: the crop screen (the photo is larger than the print); Continue again: the message screen.
    ASSERT_TRUE(tapAndWait(top<PCLandingViewController>()->continueButton(),
                           [&] { return top<PCCropViewController>() != nullptr; }));
    ASSERT_TRUE(tapAndWait(top<PCCropViewController>()->continueButton(),
                           [&] { return top<PCMessageViewController>() != nullptr; }));
    ASSERT_TRUE(waitLive([&] { return eventsNamed("VIEW_message") == 1; })) << service->log();
    EXPECT_EQ(viewEvents(), (std::vector<std::string>{"VIEW_landing", "VIEW_crop", "VIEW_message"}));

    // Back twice: the landing screen; then its Cancel.
    ASSERT_TRUE(tapAndWait(leftBarButton(), [&] { return top<PCCropViewController>() != nullptr; }));
    ASSERT_TRUE(tapAndWait(leftBarButton(), [&] { return top<PCLandingViewController>() != nullptr; }));
    ui::View* cancel = leftBarButton();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(static_cast<ui::Button*>(cancel)->titleForState(ui::ControlStateNormal), "Cancel");
    auto card = cards()[0]->modalView;
    ASSERT_TRUE(driver.tap(cancel));
    EXPECT_FALSE(postcardBlockPending()) << "the caller heard the outcome";
    driver.advance(0.05);
    EXPECT_NE(card->backView().superview(), nullptr) << "the card turns back to the logo";
    ASSERT_TRUE(waitLive([&] { return cards().empty() && !card->superview(); })) << "the card closes";
    EXPECT_EQ(main->presentedViewController(), chooser) << "the chooser shows";
    EXPECT_FALSE(driver.visibleAlert());

    for (const char* secret : {PostcardFakeService::kApplicationKey, PostcardFakeService::kHelloKey,
                               PostcardFakeService::kIssuedVerification})
        EXPECT_FALSE(log.contains(secret)) << log.text();
}

TEST_F(PostcardEntryTest, WithoutAKeyNothingOpensAndAnEmptyKeyIsRefusedByTheService)
{
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);

    writeSettingsWithKey("");
    ASSERT_TRUE(tapTitled("Postcard"));
    settle();
    EXPECT_TRUE(cards().empty());
    EXPECT_FALSE(postcardBlockPending());
    EXPECT_FALSE(driver.visibleAlert()) << "nothing says postcards are not available";
    EXPECT_EQ(main->presentedViewController(), chooser);

    writeSettingsWithKey("postcard_application_key = \n");
    ASSERT_TRUE(tapTitled("Postcard"));
    ASSERT_TRUE(waitLive([&] { return !cards().empty(); }));
    ASSERT_TRUE(waitLive([&] { return cards().empty(); })) << "closed after the refusal; " << service->log();
    const auto hellos = service->requestsTo("/hello");
    ASSERT_FALSE(hellos.empty());
    EXPECT_EQ(hellos.back().form.at("appkey"), "");
    EXPECT_FALSE(postcardBlockPending());
    EXPECT_EQ(main->presentedViewController(), chooser);
}

}  // namespace
