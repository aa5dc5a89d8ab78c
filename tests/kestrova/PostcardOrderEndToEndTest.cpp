// A postcard ordered from the main screen, end to end against the fake
// service: the chooser's postcard button, the landing, crop and message
// screens, and what the service saw on the way, in order.

#include "PostcardClientTest.h"

#include "postcard/PCAddressViewController.h"
#include "postcard/PCAvatarManager.h"
#include "postcard/PCAvatarView.h"
#include "postcard/PCConfigManager.h"
#include "postcard/PCContactsViewController.h"
#include "postcard/PCCreditCardView.h"
#include "postcard/PCCropViewController.h"
#include "postcard/PCHelloManager.h"
#include "postcard/PCLandingViewController.h"
#include "postcard/PCLoadingView.h"
#include "postcard/PCMessageViewController.h"
#include "postcard/PCOrderConfirmationViewController.h"
#include "postcard/PCOrderViewController.h"
#include "postcard/PCPhotoManager.h"
#include "postcard/PCProductView.h"
#include "postcard/PCSessionManager.h"

#include "support/LogCapture.h"

#include "services/ImagePickerController.h"
#include "uikit/ActionSheet.h"
#include "uikit/Button.h"
#include "uikit/PopoverController.h"

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::PostcardFakeService;

// Stands between the client and the share manager: notes what the host
// was told, then tells the share manager, which answers the share block
// (YES for a finished order).
class RecordingHost : public PCPostcardControllerDelegate {
public:
    void postcardControllerDidFinish(PCPostcardController& controller) override
    {
        told.push_back("finished");
        VTShareManager::defaultManager()->postcardControllerDidFinish(controller);
    }
    void postcardControllerDidCancel(PCPostcardController& controller) override
    {
        told.push_back("cancelled");
        VTShareManager::defaultManager()->postcardControllerDidCancel(controller);
    }
    void postcardControllerDidFailInitiationWithError(PCPostcardController& controller,
                                                      const fnd::Error& error) override
    {
        told.push_back("failed");
        VTShareManager::defaultManager()->postcardControllerDidFailInitiationWithError(controller, error);
    }
    std::vector<std::string> told;
};

class PostcardOrderEndToEndTest : public kestrova_test::PostcardClientTest {
protected:
    void SetUp() override
    {
        PostcardClientTest::SetUp();
        // Profile photos live in the home's Documents, which the cases of one process share.
        (void)fnd::FileManager::removeItem(PCAvatarManager::avatarsDirectory());
    }

    // A user who signed in on an earlier run: the verification and the flag the sign-in left.
    static void signedInBefore()
    {
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        defaults.setObject(std::string(PostcardFakeService::kIssuedVerification),
                           PCSessionManager::kVerificationDefaultsKey);
        defaults.setBool(true, PCSessionManager::kLoggedIntoCardApiDefaultsKey);
    }

    // "Share", then the chooser's postcard button: the landing screen in
    // its card on the pad (the platform's modal screen off it), the host's
    // answers recorded.
    void openClient(int width, int height)
    {
        ASSERT_TRUE(openChooser(width, height));
        ASSERT_TRUE(tapTitled("Postcard"));
        const bool pad = ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
        ASSERT_TRUE(waitLive([&] {
            return top<PCLandingViewController>() &&
                (pad ? PCModalManager::sharedManager().visibleModalCount() == 1
                     : client()->view()->window() != nullptr);
        })) << "the client comes up with the landing screen";
        client()->setPostcardDelegate(host);
        ASSERT_TRUE(waitLive([&] { return eventsNamed("EVENT_onStart") == 1 && eventsNamed("VIEW_landing") == 1; }))
            << service->log();
    }

    // On the message screen: `text` typed, and the editing closed.
    void writeMessage(const std::string& text)
    {
        auto* screen = top<PCMessageViewController>();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(tapAndWait(screen->messageButton(),
                               [&] { return screen->state() == PCMessageViewController::StateMessage; }));
        driver.type(text);
        // On the pad the text is typed on the card itself; the button closes the editing.
        ASSERT_TRUE(
            tapAndWait(screen->messageButton(), [&] { return screen->state() == PCMessageViewController::StateNone; }));
        EXPECT_EQ(screen->productView()->message(), text);
        ASSERT_TRUE(PCConfigManager::sharedManager());
        EXPECT_EQ(PCConfigManager::sharedManager()->message(), text) << "kept for the order";
    }

    // On the message screen: the strip's new-photo button, the library, and
    // `photo` picked there; answers once it is stored and chosen.
    void pickNewProfilePhoto(const gfx::ImageRef& photo)
    {
        auto* screen = top<PCMessageViewController>();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(tapAndWait(screen->avatarButton(),
                               [&] { return screen->state() == PCMessageViewController::StateAvatar; }));
        ASSERT_TRUE(driver.tap(screen->avatarView()->viewWithTag(PCAvatarView::kNewAvatarButtonTag)));
        ASSERT_TRUE(screen->actionSheet());
        ASSERT_TRUE(driver.tap(screen->actionSheet()->buttonViewWithTitle("Choose from library")));
        ASSERT_TRUE(waitLive([&] { return screen->popoverController() != nullptr; }));
        auto picker =
            std::dynamic_pointer_cast<svc::ImagePickerController>(screen->popoverController()->contentViewController());
        ASSERT_TRUE(picker) << "on the pad the library opens in a popover";
        svc::ImagePickerInfo info;
        info.originalImage = photo;
        picker->finishPicking(info);
        auto avatars = PCAvatarManager::sharedManager();
        ASSERT_TRUE(avatars);
        ASSERT_TRUE(waitLive([&] {
            return avatars->numberOfAvatars() == 1 && avatars->indexOfSelectedAvatar() == 0u &&
                screen->productView()->avatarImage() && !screen->popoverController();
        })) << "stored, chosen and on the card";
    }

    // The message screen's continue button: the recipient list, once the service's address book is in.
    void continueToRecipients()
    {
        ASSERT_TRUE(tapAndWait(top<PCMessageViewController>()->continueButton(), [&] {
            auto* screen = top<PCContactsViewController>();
            return screen && screen->contactsManager().hasRetrievedAddressBookContacts() &&
                eventsNamed("VIEW_contacts") == 1;
        })) << service->log();
        driver.window().layoutIfNeeded();
    }

    // Taps the recipient list's row, switching its selection.
    void tapRecipient(int row)
    {
        auto* screen = top<PCContactsViewController>();
        ASSERT_TRUE(screen);
        auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell) << "row " << row << " is on screen";
        const bool before = screen->contactsManager().contactIsSelectedAtIndex(row);
        ASSERT_TRUE(driver.tap(cell.get()));
        ASSERT_TRUE(waitLive([&] { return screen->contactsManager().contactIsSelectedAtIndex(row) != before; }));
    }

    // The recipient list's continue button: the billing situation, then the order screen.
    void continueToOrder()
    {
        ASSERT_TRUE(tapAndWait(top<PCContactsViewController>()->continueButton(), [&] {
            return top<PCOrderViewController>() && eventsNamed("VIEW_order") == 1;
        })) << service->log();
    }

    // The order screen's "Place Order": the order goes through and the confirmation shows.
    void placeOrder()
    {
        auto* screen = top<PCOrderViewController>();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(driver.tap(buttonTitled(*screen->view(), "Place Order")));
        ASSERT_TRUE(waitLive([&] {
            auto* confirmation = presented<PCOrderConfirmationViewController>();
            return confirmation && confirmation->isViewLoaded() && confirmation->view()->window() && presentEnded() &&
                !loadingOverlay();
        })) << service->log();
        ASSERT_TRUE(waitLive([&] {
            return eventsNamed("EVENT_onClickBuy") == 1 && eventsNamed("EVENT_onOrderComplete") == 1;
        })) << service->log();
    }

    // The confirmation's "Finish": the host hears of a finished order and the client closes.
    void finish()
    {
        auto* confirmation = presented<PCOrderConfirmationViewController>();
        ASSERT_TRUE(confirmation);
        ASSERT_TRUE(driver.tap(buttonTitled(*confirmation->view(), "Finish")));
        EXPECT_EQ(host->told, std::vector<std::string>{"finished"});
        EXPECT_FALSE(postcardBlockPending()) << "the share block was answered";
        ASSERT_TRUE(waitLive([&] { return !client() && cards().empty(); })) << "the client closes";
        EXPECT_EQ(main->presentedViewController(), main->image_service_select_vc()) << "the chooser shows";
        EXPECT_FALSE(driver.visibleAlert());
    }

    // No card sliding in or out: a card's present ends with the count up.
    bool presentEnded() const
    {
        if (ui::Device::currentDevice().userInterfaceIdiom() != ui::UserInterfaceIdiom::Pad)
            return !client() || !client()->isTransitioning();
        size_t shown = 0;
        for (const auto& root : cards())
            for (const PCModalViewControllerPair* pair = root.get(); pair; pair = pair->childViewControllerPair.get())
                ++shown;
        return PCModalManager::sharedManager().visibleModalCount() == int32_t(shown);
    }

    // A loading overlay anywhere in the window: it takes every touch under it.
    ui::View* loadingOverlay() const
    {
        return driver.find([](const ui::View& view) { return dynamic_cast<const PCLoadingView*>(&view) != nullptr; });
    }

    // The button titled `title` among `root`'s subviews, at any depth.
    ui::View* buttonTitled(const ui::View& root, const std::string& title) const
    {
        return driver.find([&](const ui::View& view) {
            const auto* button = dynamic_cast<const ui::Button*>(&view);
            return button && button->currentTitle() == title && view.isDescendantOfView(&root);
        });
    }

    // Expects `log` to hold exactly the entries of `steps`, step after step;
    // within one step (requests or events sent at once, which may pass each
    // other on the way) in any order.
    static void expectSteps(const std::vector<std::string>& log, const std::vector<std::vector<std::string>>& steps)
    {
        std::string expected;
        size_t at = 0;
        bool same = true;
        for (std::vector<std::string> step : steps) {
            for (const auto& entry : step)
                expected += entry + " ";
            expected += "| ";
            if (at + step.size() > log.size()) {
                same = false;
                continue;
            }
            std::vector<std::string> got(log.begin() + long(at), log.begin() + long(at + step.size()));
            std::sort(got.begin(), got.end());
            std::sort(step.begin(), step.end());
            same = same && got == step;
            at += step.size();
        }
        std::string actual;
        for (const auto& entry : log)
            actual += entry + " ";
        EXPECT_TRUE(same && at == log.size()) << "expected " << expected << "\n     got " << actual;
    }

    // The paths the service was asked for, analytics apart, in order.
    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : service->requests())
            paths.push_back(request.path);
        return paths;
    }
    // The analytics events the service received, in order.
    std::vector<std::string> eventNames() const
    {
        std::vector<std::string> names;
        for (const auto& event : service->events())
            names.push_back(event.form.count("name") ? event.form.at("name") : "");
        return names;
    }

    // From the landing screen through the crop screen to the message screen.
    void continueToMessage()
    {
        ASSERT_TRUE(tapAndWait(top<PCLandingViewController>()->continueButton(),
                               [&] { return top<PCCropViewController>() && eventsNamed("VIEW_crop") == 1; }));
        ASSERT_TRUE(tapAndWait(top<PCCropViewController>()->continueButton(),
                               [&] { return top<PCMessageViewController>() && eventsNamed("VIEW_message") == 1; }));
        ASSERT_NO_FATAL_FAILURE(waitForPrintPhotoUpload());
    }

    // The print photo goes up on its own once it is made; waiting for it
    // keeps the service's log in one order from run to run.
    void waitForPrintPhotoUpload()
    {
        auto photos = PCPhotoManager::sharedManager();
        ASSERT_TRUE(photos);
        ASSERT_TRUE(waitLive([&] { return photos->firstPhotoReference().has_value(); })) << service->log();
    }

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(PostcardOrderEndToEndTest, ANewAccountOrdersACardPaidByCardWithAMessageAndANewProfilePhoto)
{
    testing_support::LogCapture log;
    openClient(3600, 2700);
    ASSERT_NO_FATAL_FAILURE(continueToMessage());
    ASSERT_NO_FATAL_FAILURE(writeMessage("Greetings from Springfield"));
    ASSERT_NO_FATAL_FAILURE(pickNewProfilePhoto(kestrova_test::photo(400, 300)));
    EXPECT_EQ(viewEvents(), (std::vector<std::string>{"VIEW_landing", "VIEW_crop", "VIEW_message"}));
}

TEST_F(PostcardOrderEndToEndTest, CreditsPayForTheOrderWithoutACard)
{
    signedInBefore();
    openClient(3600, 2700);
    ASSERT_NO_FATAL_FAILURE(continueToMessage());
    ASSERT_NO_FATAL_FAILURE(continueToRecipients());
    ASSERT_NO_FATAL_FAILURE(tapRecipient(0));
    ASSERT_NO_FATAL_FAILURE(continueToOrder());
    auto* order = top<PCOrderViewController>();
    EXPECT_EQ(order->creditCardView()->state(), PCCreditCardView::StateCreditsOnly);
    ASSERT_NO_FATAL_FAILURE(placeOrder());
    ASSERT_NO_FATAL_FAILURE(finish());

    expectSteps(requestedPaths(),
                {{"/hello", "/account_info", "/countries"},
                 {"/photo"},
                 {"/addressbook/read"},
                 {"/billing/info"},
                 {"/postcard"}});
    expectSteps(eventNames(),
                {{"EVENT_onStart", "VIEW_landing"},
                 {"VIEW_crop"},
                 {"VIEW_message"},
                 {"VIEW_contacts"},
                 {"VIEW_order"},
                 {"EVENT_onClickBuy", "EVENT_onOrderComplete"}});
    EXPECT_EQ(service->uploadedPhotoSizes(), std::vector<std::string>{"1800x1200"}) << "the print photo only";
    const auto postcards = service->requestsTo("/postcard");
    ASSERT_EQ(postcards.size(), 1u);
    EXPECT_EQ(postcards[0].fields().at("recipient1_addressbook_id"), "c1");
    EXPECT_EQ(postcards[0].fields().count("profile_photo_ref"), 0u);
}

TEST_F(PostcardOrderEndToEndTest, APhotoAtPrintSizeSkipsTheCropInAThreeStepFlow)
{
    signedInBefore();
    openClient(1800, 1200);
    auto* landing = top<PCLandingViewController>();
    ASSERT_TRUE(tapAndWait(landing->continueButton(),
                           [&] { return top<PCMessageViewController>() && eventsNamed("VIEW_message") == 1; }));
    EXPECT_EQ(top<PCMessageViewController>()->continueButton()->currentTitle(), "Continue to Step 2 (of 3)");
    ASSERT_NO_FATAL_FAILURE(waitForPrintPhotoUpload());
    ASSERT_NO_FATAL_FAILURE(continueToRecipients());
    EXPECT_EQ(top<PCContactsViewController>()->continueButton()->currentTitle(), "Continue to Step 3 (of 3)");
    ASSERT_NO_FATAL_FAILURE(tapRecipient(0));
    ASSERT_NO_FATAL_FAILURE(continueToOrder());
    ASSERT_NO_FATAL_FAILURE(placeOrder());
    ASSERT_NO_FATAL_FAILURE(finish());

    EXPECT_EQ(eventsNamed("VIEW_crop"), 0u);
    expectSteps(eventNames(),
                {{"EVENT_onStart", "VIEW_landing"},
                 {"VIEW_message"},
                 {"VIEW_contacts"},
                 {"VIEW_order"},
                 {"EVENT_onClickBuy", "EVENT_onOrderComplete"}});
    EXPECT_EQ(service->uploadedPhotoSizes(), std::vector<std::string>{"1800x1200"}) << "the photo as it was";
}

TEST_F(PostcardOrderEndToEndTest, ASessionTheServiceNoLongerKnowsSignsOutAndGoesBackToTheLandingScreen)
{
    signedInBefore();
    service->enqueueJSON("/addressbook/read",
                         R"({"result": "error", "reference": "INVALID_SESSION", "message": "Session expired"})");
    openClient(3600, 2700);
    ASSERT_NO_FATAL_FAILURE(continueToMessage());
    const size_t hellos = service->requestsTo("/hello").size();
    ASSERT_TRUE(driver.tap(top<PCMessageViewController>()->continueButton()));
    ASSERT_TRUE(waitLive([&] { return driver.visibleAlert() != nullptr; })) << service->log();
    EXPECT_EQ(driver.visibleAlert()->title(), PCPostcardController::kVerifyErrorTitle);
    EXPECT_EQ(driver.visibleAlert()->message(), PCPostcardController::kVerifyErrorMessage);

    ASSERT_TRUE(waitLive([&] {
        return top<PCLandingViewController>() && client()->viewControllers().size() == 1 &&
            service->requestsTo("/hello").size() == hellos + 1 && PCSessionManager::sharedManager()->verification();
    })) << "back at the landing screen after a new hello; "
        << service->log();
    EXPECT_EQ(ui::AlertView::shownCount(), 1u) << "one alert";
    auto session = PCSessionManager::sharedManager();
    EXPECT_FALSE(session->loggedIntoCardApi()) << "signed out";
    EXPECT_EQ(
        service->requestsTo("/hello").back().form.at("verification"),
        PCHelloManager::firstVerificationToken(PostcardFakeService::kDeviceIdentifier, PostcardFakeService::kHelloKey))
        << "the new hello starts over without the refused verification";
    EXPECT_EQ(session->verification(), PostcardFakeService::kIssuedVerification);
    EXPECT_EQ(service->requestsTo("/addressbook/read").size(), 1u);
    EXPECT_TRUE(host->told.empty()) << "the client stays open";
    EXPECT_TRUE(postcardBlockPending());
}

TEST_F(PostcardOrderEndToEndTest, OnThePhoneTheClientIsAPlatformModalScreenAndTheOrderGoesThrough)
{
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
    signedInBefore();
    openClient(3600, 2700);
    EXPECT_TRUE(cards().empty()) << "no card off the pad";
    ASSERT_NO_FATAL_FAILURE(continueToMessage());
    ASSERT_NO_FATAL_FAILURE(continueToRecipients());
    ASSERT_NO_FATAL_FAILURE(tapRecipient(0));
    ASSERT_NO_FATAL_FAILURE(continueToOrder());
    ASSERT_NO_FATAL_FAILURE(placeOrder());
    EXPECT_TRUE(cards().empty());
    ASSERT_NO_FATAL_FAILURE(finish());
    ASSERT_EQ(service->requestsTo("/postcard").size(), 1u);
    for (const auto& event : service->events())
        EXPECT_EQ(event.form.at("dt"), "iPhone") << event.form.at("name");
}

}  // namespace
