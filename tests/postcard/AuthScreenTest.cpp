#include "PostcardScreenTestSupport.h"
#include "PostcardSessionTestSupport.h"

#include "postcard/screens/PCAuthViewController.h"
#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/views/PCLoadingView.h"

#include "support/DoubleClick.h"

#include "uikit/AlertView.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using testing_support::PostcardFakeService;

namespace {

using Screen = PCAuthViewController;

constexpr const char* kInvalidEmail = "You have entered an invalid email address. Please double check and try again.";
constexpr const char* kWrongPassword = "You entered an incorrect password. Please try again.";
constexpr const char* kSorry = "An error has occurred. Please try your request again.";

// How the screen ended, and which analytics events were on their way to the
// service at that moment (so logged before it).
class RecordingAuthScreenDelegate : public PCAuthViewControllerDelegate {
public:
    struct Finish {
        bool authenticated = false;
        std::vector<std::string> eventsUnderway;
    };
    void authViewControllerDidFinish(ui::ViewController& /*controller*/, bool authenticated) override
    {
        Finish finish{authenticated, {}};
        if (auto logger = PCAnalyticsLogger::sharedManager())
            for (const auto& model : logger->eventModels())
                for (const auto& [name, value] : model->queryBuilder().parameters())
                    if (name == "name")
                        finish.eventsUnderway.push_back(value.string());
        finishes.push_back(std::move(finish));
    }
    std::vector<Finish> finishes;
};

// The sign-in screen on the pad against the fake service.
class AuthScreen : public postcard_test::PostcardSessionTest, protected postcard_test::ScreenDriving {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        ui::AlertView::dismissAllWithoutCallbacks();
        open();
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForTransfersToEnd()) << service->log();
        ui::AlertView::dismissAllWithoutCallbacks();
        // What the flow's cases set up.
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PCModalManager::sharedManager().resetForTesting();
        PCScreenRegistry::registerMaker(PCScreenRegistry::kContactsViewController, {});
        PCScreenRegistry::registerMaker(PCScreenRegistry::kAuthView, {});
        PostcardSessionTest::TearDown();
    }

    void open()
    {
        recorder = std::make_shared<RecordingAuthScreenDelegate>();
        screen = Screen::create();
        screen->setDelegate(recorder);
        driver.setRootViewController(screen);
        settle();
    }
    // The entry field with the tag that is on screen, if any.
    ui::TextField* field(int tag) const
    {
        for (const auto& textField : screen->textfields())
            if (textField->tag() == tag && textField->window())
                return textField.get();
        return nullptr;
    }
    // Types `text` into the field, as the user does, and leaves it.
    void enter(int tag, const std::string& text)
    {
        settle();
        ui::TextField* textField = field(tag);
        ASSERT_TRUE(textField) << "no field " << tag;
        typeInto(*textField, text);
    }
    bool waitForAlert()
    {
        return waitFor([] { return ui::AlertView::visibleAlert() != nullptr; });
    }
    // Asks for the account of `email` and waits for the state it leads to.
    void checkEmail(const std::string& email, int state)
    {
        enter(Screen::kEmailTag, email);
        screen->_checkIfAccountExists();
        ASSERT_TRUE(waitFor([&] { return screen->state() == state && !screen->authManager()->isBusy(); }))
            << service->log();
        settle();
    }
    void toPasswordState() { checkEmail(PostcardFakeService::kKnownEmail, Screen::StatePassword); }
    // A new account's form filled with an address the service verifies.
    void fillNewAccountForm()
    {
        checkEmail("new@example.com", Screen::StateCreate);
        PCAddressViewController& form = *screen->addressController();
        for (const auto& [index, text] : {std::pair{int(PCAddressViewController::kName), "Ann Lee"},
                                          std::pair{int(PCAddressViewController::kStreet), "1 main st"},
                                          std::pair{int(PCAddressViewController::kPostalCode), "62701"}}) {
            settle();
            PCTextField* textField = form.textFieldForField(index);
            ASSERT_TRUE(textField) << "no form field " << index;
            typeInto(*textField, text);
        }
    }
    // The "Go" button of the entry row on screen.
    ui::View* goButton() const
    {
        ui::View* row = field(Screen::kPasswordTag) ? field(Screen::kPasswordTag)->superview()
                                                    : field(Screen::kEmailTag)->superview();
        return driver.find(
            [row](const ui::View& view) { return dynamic_cast<const ui::Button*>(&view) && view.superview() == row; });
    }
    std::vector<PostcardFakeService::Request> accountRequests(const std::string& action) const
    {
        auto requests = service->requestsTo("/account");
        std::erase_if(requests, [&](const auto& request) { return request.fields().at("action") != action; });
        return requests;
    }

    std::shared_ptr<Screen> screen;
    std::shared_ptr<RecordingAuthScreenDelegate> recorder;
};

TEST_F(AuthScreen, AddressesAreCheckedBeforeAnyRequestAndSentTrimmed)
{
    struct Case {
        std::string typed;
        std::string message;  // "" when the address is accepted
    };
    std::string tooLong(100000, 'a');
    tooLong.append("@example.com");
    const std::vector<Case> cases = {
        {" ann@example.com ", ""},
        {"\ta.b+c@x-y.org", ""},
        {"ann@example.c", kInvalidEmail},
        {"ann@example.museum", kInvalidEmail},
        {"ann@@example.com", kInvalidEmail},
        {"ann@example.com and more", kInvalidEmail},
        {tooLong, kInvalidEmail},
        {"", "Please enter your email."},
        {"   ", "Please enter your email."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 40));
        open();
        enter(Screen::kEmailTag, c.typed);
        ASSERT_TRUE(driver.tap(goButton()));
        if (c.message.empty()) {
            EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr) << alertText();
            ASSERT_TRUE(waitFor([&] { return screen->state() == Screen::StateCreate; })) << service->log();
        } else {
            EXPECT_EQ(alertText(), std::string("Correction Needed / ") + c.message);
            EXPECT_FALSE(screen->authManager()->isBusy());
            EXPECT_EQ(driver.findOfType<PCLoadingView>(), nullptr);
            EXPECT_TRUE(field(Screen::kEmailTag)->isFirstResponder());
            EXPECT_EQ(screen->state(), Screen::StateEmail);
        }
        settle();
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    std::vector<std::string> sent;
    for (const auto& request : accountRequests("exists"))
        sent.push_back(request.fields().at("email"));
    EXPECT_EQ(sent, (std::vector<std::string>{"ann@example.com", "a.b+c@x-y.org"}));
}

// The e-mail and the password rows share their background, so it shows no
// sign of either field (an envelope beside the password would say "e-mail"):
// between the row's box edge and the field there is only the box's white.
TEST_F(AuthScreen, TheRowBesideThePasswordFieldIsPlainWhite)
{
    toPasswordState();
    const ui::TextField* password = field(Screen::kPasswordTag);
    ASSERT_TRUE(password);
    const auto* row = dynamic_cast<const ui::TableViewCell*>(password->superview()->superview());
    ASSERT_TRUE(row);
    const auto* background = dynamic_cast<const ui::ImageView*>(row->backgroundView());
    ASSERT_TRUE(background && background->image()) << "the row's background is drawn from the bundle";
    const ui::Rect rowShown = row->convertRectToView(row->bounds(), nullptr);
    const ui::Rect fieldShown = password->convertRectToView(password->bounds(), nullptr);
    const gfx::BitmapRef shot = driver.render()->uprightBitmap();
    const std::vector<uint8_t> pixels = shot->pixels(gfx::AlphaInfo::NoneSkipLast);
    const ui::Float scale = ui::Float(shot->width()) / driver.window().bounds().width();
    int darkest = 255;
    for (int y = int((rowShown.midY() - 8) * scale); y < int((rowShown.midY() + 8) * scale); ++y)
        for (int x = int((rowShown.minX() + 13) * scale); x < int(fieldShown.minX() * scale); ++x) {
            const uint8_t* pixel = &pixels[(size_t(y) * shot->width() + size_t(x)) * 4];
            darkest = std::min({darkest, int(pixel[0]), int(pixel[1]), int(pixel[2])});
        }
    EXPECT_GT(darkest, 220) << "a mark beside the password field";
}

// A field the user emptied holds nothing: what it held before is never sent.
TEST_F(AuthScreen, AnEmptiedFieldIsMissingNotItsOldValue)
{
    enter(Screen::kEmailTag, "ann@example.com");
    enter(Screen::kEmailTag, "");
    screen->_checkIfAccountExists();
    EXPECT_EQ(alertText(), "Correction Needed / Please enter your email.");
    EXPECT_TRUE(service->requestsTo("/account").empty());
    ui::AlertView::dismissAllWithoutCallbacks();

    toPasswordState();
    enter(Screen::kPasswordTag, "secret");
    enter(Screen::kPasswordTag, "");
    screen->_authenticateUser();
    EXPECT_EQ(alertText(), "Correction Needed / Please enter your password.");
    EXPECT_TRUE(field(Screen::kPasswordTag)->isFirstResponder());
    EXPECT_TRUE(accountRequests("login").empty());
}

TEST_F(AuthScreen, AnAccountAsksForItsPasswordAndANewOneForAnAddress)
{
    struct Case {
        std::string email;
        int state;
        const char* event;
        const char* item;
        int rows;
    };
    const Case cases[] = {
        {PostcardFakeService::kKnownEmail, Screen::StatePassword, "VIEW_auth_password", "Login", 1},
        {"new@example.com", Screen::StateCreate, "VIEW_auth_create", "Create", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        open();
        checkEmail(c.email, c.state);
        ASSERT_TRUE(waitFor([&] { return eventsNamed(c.event).size() == 1; })) << service->log();
        ui::NavigationBar& bar = *screen->navigationBar();
        ASSERT_EQ(bar.items().size(), 2u);
        EXPECT_EQ(bar.topItem()->title(), c.item);
        EXPECT_NE(driver.findByTitle("Back"), nullptr);
        EXPECT_EQ(screen->emailTableView()->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(screen->headerLabel()->alpha(), 0);
        EXPECT_EQ(screen->directionLabel()->alpha(), 0);
        EXPECT_EQ(screen->secondaryLabel()->alpha(), 1);
        EXPECT_EQ(driver.findOfType<PCLoadingView>(), nullptr);
        if (c.state == Screen::StatePassword) {
            ui::TextField* password = field(Screen::kPasswordTag);
            ASSERT_TRUE(password);
            EXPECT_TRUE(password->isSecureTextEntry());
            EXPECT_TRUE(password->isFirstResponder());
            EXPECT_EQ(field(Screen::kEmailTag), nullptr);
            EXPECT_NE(driver.findByTitle("Forgot"), nullptr);
            EXPECT_NE(screen->secondaryLabel()->text().find("Sweet!"), std::string::npos);
            EXPECT_EQ(screen->addressController(), nullptr);
        } else {
            ASSERT_TRUE(screen->addressController());
            EXPECT_EQ(screen->addressController()->type(), 0);
            EXPECT_TRUE(screen->addressController()->view()->isDescendantOfView(screen->view().get()));
            EXPECT_EQ(screen->addressController()->view()->alpha(), 1);
            EXPECT_EQ(screen->emailTableView()->alpha(), 0);
            EXPECT_EQ(bar.topItem()->rightBarButtonItem(),
                      screen->addressController()->navigationItem().rightBarButtonItem());
            EXPECT_NE(driver.findByTitle("Create Account"), nullptr);
            // The entry table has no row, and its fields' return key does nothing.
            EXPECT_EQ(field(Screen::kEmailTag), nullptr);
            EXPECT_FALSE(screen->textFieldShouldReturn(*screen->textfields().front()));
            EXPECT_FALSE(screen->authManager()->isBusy());
        }
    }
}

TEST_F(AuthScreen, GoingBackClearsThePasswordAndKeepsTheAddress)
{
    toPasswordState();
    enter(Screen::kPasswordTag, "secret");
    ASSERT_TRUE(driver.tapTitle("Back"));
    settle();
    EXPECT_EQ(screen->state(), Screen::StateEmail);
    EXPECT_EQ(screen->parameters()[Screen::kPasswordTag], "");
    EXPECT_EQ(screen->parameters()[Screen::kEmailTag], PostcardFakeService::kKnownEmail);
    for (const auto& textField : screen->textfields()) {
        if (textField->tag() == Screen::kPasswordTag) {
            EXPECT_EQ(textField->text(), "");
        }
    }
    ui::TextField* email = field(Screen::kEmailTag);
    ASSERT_TRUE(email);
    EXPECT_EQ(email->text(), PostcardFakeService::kKnownEmail);
    EXPECT_TRUE(email->isFirstResponder());
    EXPECT_EQ(screen->navigationBar()->items().size(), 1u);
    EXPECT_EQ(driver.findByTitle("Forgot"), nullptr);
    EXPECT_EQ(screen->headerLabel()->alpha(), 1);
    EXPECT_EQ(screen->secondaryLabel()->alpha(), 0);
    EXPECT_EQ(screen->emailTableView()->contentOffset().y, 0);
    ASSERT_TRUE(waitFor([&] { return eventsNamed("VIEW_auth_email").size() == 2; })) << service->log();

    // The address is sent again as it stands, and the password is asked afresh.
    screen->_checkIfAccountExists();
    ASSERT_TRUE(waitFor([&] { return screen->state() == Screen::StatePassword; })) << service->log();
    settle();
    ASSERT_TRUE(field(Screen::kPasswordTag));
    EXPECT_EQ(field(Screen::kPasswordTag)->text(), "");
    ASSERT_TRUE(driver.tapTitle("Back"));
    settle();

    // From the new account the form goes with the item.
    checkEmail("new@example.com", Screen::StateCreate);
    std::weak_ptr<PCAddressViewController> form = screen->addressController();
    ASSERT_TRUE(driver.tapTitle("Back"));
    settle();
    EXPECT_EQ(screen->state(), Screen::StateEmail);
    EXPECT_TRUE(form.expired());
    EXPECT_EQ(driver.findByTitle("Create Account"), nullptr);
    EXPECT_EQ(screen->emailTableView()->alpha(), 1);
    ASSERT_TRUE(field(Screen::kEmailTag));
    EXPECT_EQ(field(Screen::kEmailTag)->text(), "new@example.com");
}

TEST_F(AuthScreen, APasswordIsSentAsTypedAndARefusedOneIsCleared)
{
    toPasswordState();
    enter(Screen::kPasswordTag, " pw ");
    ui::TextField* password = field(Screen::kPasswordTag);
    ASSERT_TRUE(password);
    EXPECT_FALSE(screen->textFieldShouldReturn(*password));
    ASSERT_TRUE(waitForAlert()) << service->log();
    EXPECT_EQ(alertText(), std::string("Correction Needed / ") + kWrongPassword);
    const auto logins = accountRequests("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].fields().at("password"), " pw ");
    EXPECT_EQ(logins[0].fields().at("email"), PostcardFakeService::kKnownEmail);
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(screen->parameters()[Screen::kPasswordTag], "");
    EXPECT_EQ(screen->state(), Screen::StatePassword);
    EXPECT_TRUE(recorder->finishes.empty());

    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_TRUE(password->isFirstResponder());
}

// A double click on Go (the second click 60 ms after the first, while the
// overlay fades in) sends one sign-in; once the refusal has come, Go sends
// again. The service holds its first answer until both clicks are in.
TEST_F(AuthScreen, ADoubleClickOnGoSendsOneSignInAndGoActsAgainAfterARefusal)
{
    toPasswordState();
    settle();
    service->enqueue("/account", postcard_test::scriptedReply(R"({"result": "error"})", "hold"));
    enter(Screen::kPasswordTag, "wrong");
    ui::View* go = goButton();
    ASSERT_TRUE(go);
    ASSERT_TRUE(driver.tap(go));
    ASSERT_TRUE(waitFor([&] { return accountRequests("login").size() == 1; })) << service->log();
    driver.advance(testing_support::kDoubleClickApart);
    ASSERT_TRUE(driver.tap(go));
    service->releaseOne();
    ASSERT_TRUE(waitForAlert()) << service->log();
    EXPECT_EQ(alertText(), std::string("Correction Needed / ") + kWrongPassword);
    EXPECT_EQ(accountRequests("login").size(), 1u);
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    driver.advance(PCLoadingView::kMinimumDuration + PCLoadingView::kFadeDuration);
    settle();

    enter(Screen::kPasswordTag, PostcardFakeService::kPassword);
    ASSERT_TRUE(driver.tap(goButton()));
    ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
    EXPECT_EQ(accountRequests("login").size(), 2u);
}

TEST_F(AuthScreen, TheReminderAlertActsOnlyForThePassword)
{
    toPasswordState();
    ASSERT_TRUE(driver.tapTitle("Forgot"));
    ui::AlertView* alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alertText(),
              "Forgot your password? / We can reset your password and send a new one to your email if "
              "you would like.");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "No thanks");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Yes please");
    ASSERT_TRUE(driver.pressAlertButton("No thanks"));
    EXPECT_TRUE(field(Screen::kPasswordTag)->isFirstResponder());
    EXPECT_FALSE(screen->authManager()->isBusy());

    struct Case {
        const char* what;
        std::string scripted;  // "" for the service's own answer
        std::string alert;
    };
    const Case cases[] = {
        {"sent", "", "Success / Your password has been reset. Please check your email."},
        {"refused", R"({"result": "error"})", std::string("We're Sorry / ") + kSorry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.scripted.empty())
            service->enqueueJSON("/forgotpassword", c.scripted);
        const size_t before = service->requestsTo("/forgotpassword").size();
        ASSERT_TRUE(driver.tapTitle("Forgot"));
        ASSERT_TRUE(driver.pressAlertButton("Yes please"));
        ASSERT_TRUE(waitFor([&] { return !screen->authManager()->isBusy() && ui::AlertView::visibleAlert(); }))
            << service->log();
        EXPECT_EQ(alertText(), c.alert);
        const auto reminders = service->requestsTo("/forgotpassword");
        ASSERT_EQ(reminders.size(), before + 1);
        EXPECT_EQ(reminders.back().fields().at("email"), PostcardFakeService::kKnownEmail);
        EXPECT_EQ(screen->state(), Screen::StatePassword);
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        settle();
    }

    // Back at the e-mail, an answer to an alert still up does nothing.
    driver.advance(PCLoadingView::kMinimumDuration + PCLoadingView::kFadeDuration);
    settle();
    ASSERT_EQ(driver.findOfType<PCLoadingView>(), nullptr);
    ASSERT_TRUE(driver.tapTitle("Forgot"));
    screen->navigationBar()->popNavigationItemAnimated(false);
    settle();
    ASSERT_EQ(screen->state(), Screen::StateEmail);
    ASSERT_TRUE(driver.pressAlertButton("Yes please"));
    EXPECT_FALSE(screen->authManager()->isBusy());
    EXPECT_EQ(driver.findOfType<PCLoadingView>(), nullptr);
    EXPECT_EQ(service->requestsTo("/forgotpassword").size(), 2u);
    EXPECT_EQ(screen->state(), Screen::StateEmail);
}

TEST_F(AuthScreen, ANewAccountIsMadeFromTheAddressTheFormVerified)
{
    fillNewAccountForm();
    ASSERT_TRUE(driver.tapTitle("Save"));  // the form's own item, on the screen's bar
    ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
    EXPECT_TRUE(recorder->finishes[0].authenticated);
    const auto creations = accountRequests("create");
    ASSERT_EQ(creations.size(), 1u);
    const std::map<std::string, std::string> expected = {
        {"email", "new@example.com"}, {"name", "Ann Lee"},  {"street1", "1 MAIN ST"},
        {"city", "SPRINGFIELD"},      {"state", "IL"},      {"postalcode", "62701-1234"},
        {"country", "United States"}, {"action", "create"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(creations[0].fields().at(name), value) << name;
}

TEST_F(AuthScreen, ARefusedAccountKeepsTheForm)
{
    service->enqueueJSON("/account", R"({"result": "ok", "reference": "NO_ACCOUNT"})");
    service->enqueueJSON("/account", R"({"result": "error", "message": "Street unknown"})");
    fillNewAccountForm();
    ASSERT_TRUE(driver.tapTitle("Create Account"));
    ASSERT_TRUE(waitFor([&] { return !accountRequests("create").empty() && !screen->authManager()->isBusy(); }))
        << service->log();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertText(), "Correction Needed / Street unknown");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    settle();
    EXPECT_EQ(screen->state(), Screen::StateCreate);
    EXPECT_TRUE(screen->addressController());
    EXPECT_TRUE(recorder->finishes.empty());
    EXPECT_EQ(screen->addressController()->parameters()[PCAddressViewController::kName], "Ann Lee");
}

// The form's Save is on the screen's bar, in front of the overlay: while the
// account is being made a second tap sends nothing; a refused account lets
// the corrected address go.
TEST_F(AuthScreen, WhileTheAccountIsMadeTheFormsSaveIsOff)
{
    service->enqueueJSON("/account", R"({"result": "ok", "reference": "NO_ACCOUNT"})");
    service->enqueue("/account",
                     postcard_test::scriptedReply(R"({"result": "error", "message": "Street unknown"})", "hold"));
    fillNewAccountForm();
    PCAddressViewController& form = *screen->addressController();
    ASSERT_TRUE(driver.tapTitle("Save"));
    ASSERT_TRUE(waitFor([&] { return !form.addressModel() && screen->authManager()->isBusy(); })) << service->log();
    driver.advance(1);  // a second tap, not a double tap
    ASSERT_TRUE(driver.tapTitle("Save"));
    service->releaseOne();
    ASSERT_TRUE(waitFor([&] { return !screen->authManager()->isBusy(); })) << service->log();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertText(), "Correction Needed / Street unknown");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    ASSERT_TRUE(waitForTransfersToEnd());
    EXPECT_EQ(service->requestsTo("/verify_address").size(), 1u);
    EXPECT_EQ(accountRequests("create").size(), 1u);

    driver.advance(1);
    ASSERT_TRUE(driver.tapTitle("Save"));
    ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
    EXPECT_TRUE(recorder->finishes[0].authenticated);
    EXPECT_EQ(service->requestsTo("/verify_address").size(), 2u);
    EXPECT_EQ(accountRequests("create").size(), 2u);
}

// The entry row goes as the form comes, not once the 0.35 s are over: a
// layout meanwhile (a new width, say) finds no row to lay out or to ask for.
TEST_F(AuthScreen, TheEntryRowGoesAsTheFormComes)
{
    enter(Screen::kEmailTag, "new@example.com");
    screen->_checkIfAccountExists();
    ASSERT_TRUE(waitFor([&] { return screen->state() == Screen::StateCreate; })) << service->log();
    ASSERT_FALSE(screen->view()->isUserInteractionEnabled()) << "the transition is under way";
    ui::TableView& table = *screen->emailTableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 0);
    const size_t fields = screen->textfields().size();
    ui::Rect frame = table.frame();
    frame.size.width -= 20;
    table.setFrame(frame);
    table.layoutIfNeeded();
    EXPECT_TRUE(table.visibleCells().empty());
    EXPECT_EQ(screen->textfields().size(), fields);
    settle();
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
}

// While the service answers, the overlay covers the screen but its bar:
// Back stays within reach.
TEST_F(AuthScreen, WhileTheServiceAnswersTheOverlayCoversAllButTheBar)
{
    auto overlaid = [&] {
        return overlayIn(*screen->view()) && screen->view()->subviews().back().get() == screen->navigationBar();
    };
    const auto held = [](std::string body) { return postcard_test::scriptedReply(std::move(body), "hold"); };
    struct Case {
        const char* what;
        std::function<void()> ask;
        int state;  // the state the answer leads to
    };
    const Case cases[] = {
        {"the account check",
         [&] {
             service->enqueue("/account", held(R"({"result": "ok", "reference": "ACCOUNT_EXISTS"})"));
             enter(Screen::kEmailTag, PostcardFakeService::kKnownEmail);
             screen->_checkIfAccountExists();
         },
         Screen::StatePassword},
        {"the sign-in",
         [&] {
             toPasswordState();
             service->enqueue("/account", held(R"({"result": "error"})"));
             enter(Screen::kPasswordTag, "wrong");
             screen->_authenticateUser();
         },
         Screen::StatePassword},
        {"the new account",
         [&] {
             service->enqueueJSON("/account", R"({"result": "ok", "reference": "NO_ACCOUNT"})");
             service->enqueue("/account", held(R"({"result": "ok"})"));
             fillNewAccountForm();
             screen->addressController()->_actionButtonTouched();
         },
         Screen::StateCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        c.ask();
        ASSERT_TRUE(waitFor([&] { return screen->authManager()->isBusy() && overlaid(); })) << service->log();
        service->releaseOne();
        ASSERT_TRUE(waitFor([&] { return !screen->authManager()->isBusy(); })) << service->log();
        settle();
        EXPECT_EQ(screen->state(), c.state);
        driver.advance(PCLoadingView::kMinimumDuration + PCLoadingView::kFadeDuration);
        settle();
        EXPECT_EQ(driver.findOfType<PCLoadingView>(), nullptr);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(AuthScreen, ATransportFailureSaysSorryAndTheNextTryGoesOn)
{
    service->enqueueFault("/account", "reset");
    enter(Screen::kEmailTag, PostcardFakeService::kKnownEmail);
    screen->_checkIfAccountExists();
    ASSERT_TRUE(waitFor([&] { return !screen->authManager()->isBusy(); })) << service->log();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertText(), std::string("We're Sorry / ") + kSorry);
    EXPECT_EQ(screen->state(), Screen::StateEmail);
    ui::AlertView::dismissAllWithoutCallbacks();

    screen->_checkIfAccountExists();
    ASSERT_TRUE(waitFor([&] { return screen->state() == Screen::StatePassword; })) << service->log();
}

// Each way out is logged before the delegate hears of it, and the delegate
// hears of it once, whatever is touched afterwards.
TEST_F(AuthScreen, EachEndIsLoggedOnceBeforeTheDelegateHearsItOnce)
{
    struct Case {
        const char* event;
        bool authenticated;
        std::function<void()> reachEnd;
    };
    const Case cases[] = {
        {"EVENT_onAuthentication", true,
         [&] {
             toPasswordState();
             enter(Screen::kPasswordTag, PostcardFakeService::kPassword);
             ASSERT_TRUE(driver.tap(goButton()));
         }},
        {"EVENT_onCreateAccount", true,
         [&] {
             fillNewAccountForm();
             ASSERT_TRUE(driver.tapTitle("Create Account"));
         }},
        {"EVENT_onCancelAuth", false, [&] { ASSERT_TRUE(driver.tapTitle("Cancel")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        open();
        c.reachEnd();
        ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
        screen->_cancelButtonTouched();  // too late: the screen has ended
        ASSERT_TRUE(waitFor([&] { return eventsNamed(c.event).size() == 1; })) << service->log();
        ASSERT_TRUE(waitForTransfersToEnd());
        ASSERT_EQ(recorder->finishes.size(), 1u);
        EXPECT_EQ(recorder->finishes[0].authenticated, c.authenticated);
        const auto& underway = recorder->finishes[0].eventsUnderway;
        EXPECT_EQ(std::count(underway.begin(), underway.end(), std::string(c.event)), 1);
        EXPECT_EQ(eventsNamed(c.event).size(), 1u);
    }
}

TEST_F(AuthScreen, TheRouterMakesTheScreenWithItsDelegate)
{
    Screen::registerScreen();
    auto made = PCScreenRegistry::make(PCScreenRegistry::kAuthView, {nullptr, recorder});
    auto* auth = dynamic_cast<Screen*>(made.get());
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->delegate(), recorder);
    EXPECT_EQ(auth->state(), Screen::StateEmail);
}

// The flow as the recipient list's step meets it, signed out: a hello, then
// this screen in a card on the pad (a platform modal on the phone); a new
// account made through the form signs in, and the step goes on.
TEST_F(AuthScreen, TheRouterShowsItAndGoesOnOnceANewAccountIsMade)
{
    registerStandIn(PCScreenRegistry::kContactsViewController, "contacts");
    Screen::registerScreen();
    for (const auto idiom : {ui::UserInterfaceIdiom::Pad, ui::UserInterfaceIdiom::Phone}) {
        const bool pad = idiom == ui::UserInterfaceIdiom::Pad;
        SCOPED_TRACE(pad ? "pad" : "phone");
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(idiom);
        PCModalManager& presenter = PCModalManager::sharedManager();
        presenter.resetForTesting();
        session->updateCardApiAuthentication(false);
        auto router = PCRouteManager::init();
        auto asking = std::make_shared<ui::ViewController>();
        driver.setRootViewController(asking);
        settle();
        int calls = 0;
        std::shared_ptr<ui::ViewController> next;
        router->createNextControllerForCurrentRoute(2, asking, [&](const std::shared_ptr<ui::ViewController>& made) {
            ++calls;
            next = made;
        });
        auto shown = [&]() -> std::shared_ptr<ui::ViewController> {
            if (!pad)
                return asking->presentedViewController();
            return presenter._modalViewPairs().empty() ? nullptr
                                                       : presenter._modalViewPairs().front()->presentedViewController;
        };
        ASSERT_TRUE(waitFor([&] { return shown() != nullptr; })) << service->log();
        screen = std::dynamic_pointer_cast<Screen>(shown());
        ASSERT_TRUE(screen);
        settle();
        EXPECT_TRUE(field(Screen::kEmailTag)->isFirstResponder());

        fillNewAccountForm();
        ASSERT_TRUE(driver.tapTitle("Create Account"));
        ASSERT_TRUE(waitFor([&] { return calls == 1; })) << service->log();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->title(), "contacts");
        EXPECT_TRUE(session->loggedIntoCardApi());
        settle();
        EXPECT_EQ(shown(), nullptr);
        screen.reset();
    }
}

}  // namespace
