// A postcard ordered from the main screen, end to end against the fake
// service, as the user does it: the chooser's postcard button, the
// landing, crop and message screens, the sign-in, the recipients, the
// order and its confirmation; and what the service saw on the way, in order.

#include "PostcardClientTest.h"

#include "postcard/screens/PCAddressViewController.h"
#include "postcard/screens/PCAuthViewController.h"
#include "postcard/screens/PCContactsViewController.h"
#include "postcard/screens/PCCropViewController.h"
#include "postcard/screens/PCLandingViewController.h"
#include "postcard/screens/PCMessageViewController.h"
#include "postcard/screens/PCOrderConfirmationViewController.h"
#include "postcard/screens/PCOrderViewController.h"
#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCHelloManager.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCAvatarView.h"
#include "postcard/views/PCCreditCardView.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCOrderTextField.h"
#include "postcard/views/PCProductView.h"

#include "support/LogCapture.h"

#include "services/ImagePickerController.h"
#include "uikit/ActionSheet.h"
#include "uikit/Button.h"
#include "uikit/PickerView.h"
#include "uikit/PopoverController.h"

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::PostcardFakeService;

// The new card of the order paid by card.
constexpr const char* kCardNumber = "4111111111111111";
constexpr const char* kSecurityCode = "737";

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
    // `photo` picked there; answers once it is stored and chosen and the strip is closed.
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
        // With a verification at hand it goes up at once; waiting for it
        // keeps the service's log in one order from run to run.
        ASSERT_TRUE(waitLive([&] { return avatars->avatarReferenceForSelectedIdentifier().has_value(); }))
            << service->log();
        // The strip closes again, uncovering the continue button.
        ASSERT_TRUE(
            tapAndWait(screen->avatarButton(), [&] { return screen->state() == PCMessageViewController::StateNone; }));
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
        letTheScreenSettle();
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
        letTheScreenSettle();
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
        // A platform modal screen (off the pad) tells no one when it has
        // slid in: wait until nothing moves.
        letTheScreenSettle();
        // On the pad, the client's card (the platform's screen off it).
        const std::shared_ptr<ui::View> shown = cards().empty() ? client()->view() : cards()[0]->modalView;
        ASSERT_TRUE(driver.tap(buttonTitled(*confirmation->view(), "Finish")));
        EXPECT_EQ(host->told, std::vector<std::string>{"finished"});
        EXPECT_FALSE(postcardBlockPending()) << "the share block was answered";
        ASSERT_TRUE(waitLive([&] { return !client() && cards().empty() && !shown->window(); })) << "the client closes";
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

    // Lets what moves on screen come to rest (a form moves its rows clear
    // of the keyboard) and lays the window out, as the user waits to see
    // where to tap.
    void letTheScreenSettle()
    {
        driver.finishAnimations();
        driver.window().layoutIfNeeded();
    }

    // Taps `field` and types `text` into it, as the user does.
    void typeInto(ui::TextField* field, const std::string& text)
    {
        ASSERT_TRUE(field);
        letTheScreenSettle();
        ASSERT_TRUE(driver.tap(field));
        ASSERT_TRUE(field->isFirstResponder());
        driver.type(text);
    }

    // Types the address form's values by field, each into its row.
    void fillAddress(PCAddressViewController& form, const std::vector<std::pair<int, std::string>>& values)
    {
        for (const auto& [index, text] : values) {
            letTheScreenSettle();
            ASSERT_NO_FATAL_FAILURE(typeInto(form.textFieldForField(index), text)) << "field " << index;
        }
    }

    // On the sign-in screen the message screen's continue button brought
    // up: `email` typed and its "Go" tapped; answers once the screen is in
    // `state`, whose appearance is logged as `viewEvent`.
    void enterEmail(const std::string& email, int state, const std::string& viewEvent)
    {
        ASSERT_TRUE(waitLive([&] {
            auto* auth = presented<PCAuthViewController>();
            return auth && presentEnded() && !loadingOverlay() && eventsNamed("VIEW_auth_email") == 1;
        })) << service->log();
        auto* auth = presented<PCAuthViewController>();
        ASSERT_NO_FATAL_FAILURE(typeInto(auth->textfields().at(PCAuthViewController::kEmailTag).get(), email));
        ASSERT_NO_FATAL_FAILURE(tapGo(*auth));
        ASSERT_TRUE(waitLive([&] {
            return auth->state() == state && auth->view()->isUserInteractionEnabled() && !loadingOverlay() &&
                eventsNamed(viewEvent) == 1;
        })) << service->log();
        driver.window().layoutIfNeeded();
    }
    // The entry row's "Go" button, beside its field.
    void tapGo(PCAuthViewController& auth)
    {
        const ui::View* row = auth.textfields().back()->superview();
        ASSERT_TRUE(driver.tap(driver.find(
            [&](const ui::View& view) { return dynamic_cast<const ui::Button*>(&view) && view.superview() == row; })));
    }
    // After the sign-in: the card closed over the recipient list, the address book read.
    void waitForRecipientsAfterSignIn(const std::string& event)
    {
        ASSERT_TRUE(waitLive([&] {
            auto* screen = top<PCContactsViewController>();
            return screen && !presented<PCAuthViewController>() && presentEnded() &&
                screen->contactsManager().hasRetrievedAddressBookContacts() && eventsNamed(event) == 1 &&
                eventsNamed("VIEW_contacts") == 1;
        })) << service->log();
        driver.window().layoutIfNeeded();
    }

    // A new account: a new e-mail, then the account's address, which the
    // service verifies; ends on the recipient list.
    void signUp(const std::string& email, const std::vector<std::pair<int, std::string>>& address)
    {
        ASSERT_NO_FATAL_FAILURE(enterEmail(email, PCAuthViewController::StateCreate, "VIEW_auth_create"));
        auto* auth = presented<PCAuthViewController>();
        ASSERT_NO_FATAL_FAILURE(fillAddress(*auth->addressController(), address));
        ASSERT_TRUE(driver.tap(buttonTitled(*auth->view(), "Create Account")));
        ASSERT_NO_FATAL_FAILURE(waitForRecipientsAfterSignIn("EVENT_onCreateAccount"));
    }

    // The known account: its e-mail, then its password; ends on the recipient list.
    void signIn(const std::string& email, const std::string& password)
    {
        ASSERT_NO_FATAL_FAILURE(enterEmail(email, PCAuthViewController::StatePassword, "VIEW_auth_password"));
        auto* auth = presented<PCAuthViewController>();
        ASSERT_NO_FATAL_FAILURE(typeInto(auth->passwordField(), password));
        ASSERT_NO_FATAL_FAILURE(tapGo(*auth));
        ASSERT_NO_FATAL_FAILURE(waitForRecipientsAfterSignIn("EVENT_onAuthentication"));
    }

    // On the recipient list: "Add a New Recipient", the address typed into
    // the form and saved; answers once the new row is listed, first and selected.
    void addRecipient(const std::vector<std::pair<int, std::string>>& address)
    {
        auto* screen = top<PCContactsViewController>();
        ASSERT_TRUE(screen);
        const size_t before = screen->contactsManager().numberOfContacts();
        ASSERT_TRUE(driver.tap(buttonTitled(*screen->view(), "Add a New Recipient")));
        ASSERT_TRUE(waitLive([&] {
            return presented<PCAddressViewController>() && presentEnded() && eventsNamed("VIEW_recipient_add") == 1;
        }));
        auto* form = presented<PCAddressViewController>();
        EXPECT_EQ(form->type(), 1);
        ASSERT_NO_FATAL_FAILURE(fillAddress(*form, address));
        // The black button at the form's foot (the bar's title says the same).
        ASSERT_TRUE(driver.tap(buttonTitled(*form->view(), "Add Recipient")));
        ASSERT_TRUE(waitLive([&] {
            return !presented<PCAddressViewController>() && presentEnded() &&
                screen->contactsManager().numberOfContacts() == before + 1 &&
                screen->contactsManager().contactIsSelectedAtIndex(0);
        })) << service->log();
        driver.window().layoutIfNeeded();
    }

    // On the order screen: a new card typed into the payment form, its
    // expiry picked in the popover; `expiry` is what it sends ("MMYY").
    void enterCard(const std::string& number, const std::string& cvv, std::string& expiry)
    {
        auto* screen = top<PCOrderViewController>();
        ASSERT_TRUE(screen);
        PCCreditCardView* form = screen->creditCardView();
        ASSERT_EQ(form->state(), PCCreditCardView::StateNewCard) << "no credits, no card on file";
        ASSERT_NO_FATAL_FAILURE(typeInto(form->numberTextField(), number));
        ASSERT_TRUE(form->cvvTextField()->isFirstResponder()) << "a whole number moves on to the security code";
        driver.type(cvv);
        ASSERT_TRUE(driver.tap(form->expiryTextField()));
        ASSERT_TRUE(waitLive([&] {
            return form->expiryPopoverController() && form->expiryPopoverController()->isPopoverVisible();
        })) << "on the pad the expiry is picked in a popover";
        // As a turn of the wheels: March, three years on.
        ui::PickerView& picker = *form->pickerView();
        picker.selectRow(2, 0, false);
        picker.selectRow(3, 1, false);
        form->pickerViewDidSelectRow(picker, 3, 1);
        form->hidePopoverIfVisible();
        ASSERT_TRUE(waitLive([&] { return !form->expiryPopoverController(); }));
        expiry = "03" + form->expiryYears()[3].substr(2);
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
    using Form = PCAddressViewController;
    testing_support::LogCapture log;
    openClient(3600, 2700);
    ASSERT_NO_FATAL_FAILURE(continueToMessage());
    ASSERT_NO_FATAL_FAILURE(writeMessage("Greetings from Springfield"));
    ASSERT_NO_FATAL_FAILURE(pickNewProfilePhoto(kestrova_test::photo(400, 300)));

    ASSERT_TRUE(driver.tap(top<PCMessageViewController>()->continueButton()));
    ASSERT_NO_FATAL_FAILURE(signUp(
        "ann@example.com", {{Form::kName, "Ann Lee"}, {Form::kStreet, "1 Main St"}, {Form::kPostalCode, "62701"}}));
    ASSERT_NO_FATAL_FAILURE(
        addRecipient({{Form::kName, "Bob Stone"}, {Form::kStreet, "1 Main St"}, {Form::kPostalCode, "62701"}}));
    EXPECT_EQ(top<PCContactsViewController>()->contactsManager().numberOfSelectedContacts(), 1u);
    service->enqueueBillingNeedingACard();
    ASSERT_NO_FATAL_FAILURE(continueToOrder());
    std::string expiry;
    ASSERT_NO_FATAL_FAILURE(enterCard(kCardNumber, kSecurityCode, expiry));
    ASSERT_NO_FATAL_FAILURE(placeOrder());
    ASSERT_NO_FATAL_FAILURE(finish());
    const std::string firstToken =
        PCHelloManager::firstVerificationToken(PostcardFakeService::kDeviceIdentifier, PostcardFakeService::kHelloKey);
    for (const char* secret : {kCardNumber, "4111-1111-1111-1111", kSecurityCode, PostcardFakeService::kPassword,
                               PostcardFakeService::kIssuedVerification, firstToken.c_str(),
                               PostcardFakeService::kApplicationKey, PostcardFakeService::kHelloKey})
        EXPECT_FALSE(log.contains(secret)) << secret << " in\n" << log.text();

    expectSteps(requestedPaths(),
                {{"/hello", "/countries"},
                 {"/photo"},
                 {"/photo"},
                 {"/account"},
                 {"/verify_address"},
                 {"/account"},
                 {"/addressbook/read", "/account_info"},
                 {"/verify_address"},
                 {"/addressbook/create"},
                 {"/billing/info"},
                 {"/billing/process"},
                 {"/postcard"}});
    expectSteps(eventNames(),
                {{"EVENT_onStart", "VIEW_landing"},
                 {"VIEW_crop"},
                 {"VIEW_message"},
                 {"VIEW_auth_email"},
                 {"VIEW_auth_create"},
                 {"EVENT_onCreateAccount", "VIEW_contacts"},
                 {"VIEW_recipient_add"},
                 {"VIEW_order"},
                 {"EVENT_onClickBuy", "EVENT_onOrderComplete"}});

    const auto accounts = service->requestsTo("/account");
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].fields().at("action"), "exists");
    EXPECT_EQ(accounts[1].fields().at("action"), "create");
    EXPECT_EQ(accounts[1].fields().at("email"), "ann@example.com");
    EXPECT_EQ(accounts[1].fields().at("postalcode"), "62701-1234") << "the address as the service verified it";
    EXPECT_EQ(service->requestsTo("/addressbook/create").at(0).fields().at("postalcode"), "62701-1234");
    EXPECT_EQ(service->uploadedPhotoSizes(), (std::vector<std::string>{"1800x1200", "200x200"}))
        << "the print photo, then the profile photo";
    const auto payments = service->requestsTo("/billing/process");
    ASSERT_EQ(payments.size(), 1u);
    const auto& card = payments[0].fields();
    EXPECT_EQ(card.at("ccnum"), kCardNumber);
    EXPECT_EQ(card.at("expiry"), expiry);
    EXPECT_EQ(card.at("cvv"), kSecurityCode);
    EXPECT_EQ(card.at("zip"), "60601") << "the account's postal code, preset";
    const auto postcards = service->requestsTo("/postcard");
    ASSERT_EQ(postcards.size(), 1u);
    const auto& postcard = postcards[0].fields();
    EXPECT_EQ(postcard.at("ref"), "photo-ref-1");
    EXPECT_EQ(postcard.at("profile_photo_ref"), "avatar-ref-2");
    EXPECT_EQ(postcard.at("message"), "Greetings from Springfield");
    EXPECT_EQ(postcard.at("recipient1_addressbook_id"), "new1") << "the recipient just added";
}

TEST_F(PostcardOrderEndToEndTest, CreditsPayForTheOrderWithoutACard)
{
    testing_support::LogCapture log;
    openClient(3600, 2700);
    ASSERT_NO_FATAL_FAILURE(continueToMessage());
    ASSERT_TRUE(driver.tap(top<PCMessageViewController>()->continueButton()));
    ASSERT_NO_FATAL_FAILURE(signIn(PostcardFakeService::kKnownEmail, PostcardFakeService::kPassword));
    ASSERT_NO_FATAL_FAILURE(tapRecipient(0));
    ASSERT_NO_FATAL_FAILURE(continueToOrder());
    auto* order = top<PCOrderViewController>();
    EXPECT_EQ(order->creditCardView()->state(), PCCreditCardView::StateCreditsOnly);
    ASSERT_NO_FATAL_FAILURE(placeOrder());
    ASSERT_NO_FATAL_FAILURE(finish());

    expectSteps(requestedPaths(),
                {{"/hello", "/countries"},
                 {"/photo"},
                 {"/account"},
                 {"/account"},
                 {"/addressbook/read", "/account_info"},
                 {"/billing/info"},
                 {"/postcard"}});
    expectSteps(eventNames(),
                {{"EVENT_onStart", "VIEW_landing"},
                 {"VIEW_crop"},
                 {"VIEW_message"},
                 {"VIEW_auth_email"},
                 {"VIEW_auth_password"},
                 {"EVENT_onAuthentication", "VIEW_contacts"},
                 {"VIEW_order"},
                 {"EVENT_onClickBuy", "EVENT_onOrderComplete"}});
    EXPECT_EQ(service->requestsTo("/billing/process").size(), 0u) << "the credits pay";
    EXPECT_EQ(service->uploadedPhotoSizes(), std::vector<std::string>{"1800x1200"}) << "the print photo only";
    const auto postcards = service->requestsTo("/postcard");
    ASSERT_EQ(postcards.size(), 1u);
    EXPECT_EQ(postcards[0].fields().at("recipient1_addressbook_id"), "c1");
    EXPECT_EQ(postcards[0].fields().count("profile_photo_ref"), 0u);
    EXPECT_EQ(service->requestsTo("/account").back().fields().at("password"), PostcardFakeService::kPassword);
    EXPECT_FALSE(log.contains(PostcardFakeService::kPassword)) << log.text();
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
    expectSteps(
        requestedPaths(),
        {{"/hello", "/account_info", "/countries", "/photo"}, {"/addressbook/read"}, {"/billing/info"}, {"/postcard"}});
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
    EXPECT_EQ(driver.visibleAlert()->title(), "We're Sorry");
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
    ASSERT_TRUE(waitLive([&] { return eventsNamed("VIEW_landing") == 2; })) << service->log();
    expectSteps(requestedPaths(),
                {{"/hello", "/account_info", "/countries"}, {"/photo"}, {"/addressbook/read"}, {"/hello"}});
    expectSteps(
        eventNames(),
        {{"EVENT_onStart", "VIEW_landing"}, {"VIEW_crop"}, {"VIEW_message"}, {"VIEW_contacts", "VIEW_landing"}});
}

TEST_F(PostcardOrderEndToEndTest, OnThePhoneTheClientIsAPlatformModalScreenAndTheOrderGoesThrough)
{
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
    signedInBefore();
    openClient(3600, 2700);
    EXPECT_TRUE(cards().empty()) << "no card off the pad";
    EXPECT_EQ(main->image_service_select_vc()->presentedViewController(), client()) << "over the chooser";
    ASSERT_NO_FATAL_FAILURE(continueToMessage());
    ASSERT_NO_FATAL_FAILURE(continueToRecipients());
    ASSERT_NO_FATAL_FAILURE(tapRecipient(0));
    ASSERT_NO_FATAL_FAILURE(continueToOrder());
    ASSERT_NO_FATAL_FAILURE(placeOrder());
    EXPECT_TRUE(cards().empty());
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
    for (const auto& event : service->events())
        EXPECT_EQ(event.form.at("dt"), "iPhone") << event.form.at("name");
}

}  // namespace
