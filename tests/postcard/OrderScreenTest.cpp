#include "PostcardOrderTestSupport.h"
#include "PostcardScreenTestSupport.h"

#include "postcard/json/PC_JSONDecoder.h"
#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCOrderConfirmationViewController.h"
#include "postcard/screens/PCOrderViewController.h"
#include "postcard/screens/PCPostcardController.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/views/PCCreditCardView.h"
#include "postcard/views/PCGreenButton.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCProductView.h"

#include "support/DoubleClick.h"
#include "support/LogCapture.h"

#include "uikit/AlertView.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ImageView.h"
#include "uikit/Keyboard.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"

#include "foundation/Date.h"
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using testing_support::PostcardFakeService;

namespace {

constexpr const char* kCardNeeded = R"({"result": "ok", "have_billinginfo": false, "credits_needed_to_buy": 1,
    "credits_remain": 0, "credits_used": 0, "cost_of_needed_credits": 0.99})";
constexpr const char* kSavedCard = R"({"result": "ok", "have_billinginfo": true, "credits_needed_to_buy": 1,
    "credits_remain": 0, "credits_used": 0, "cost_of_needed_credits": 0.99, "lastfour": "4242"})";

// The order screen on the pad, pushed over a stand-in for the recipient
// list, for the fixture's order (two recipients, the print photo not yet
// uploaded) once its billing reply came.
class OrderScreen : public postcard_test::PostcardOrderTest, protected postcard_test::ScreenDriving {
protected:
    void SetUp() override
    {
        PostcardOrderTest::SetUp();
        PCModalManager::sharedManager().resetForTesting();
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForTransfersToEnd()) << service->log();
        fnd::Date::setNowForTesting({});
        ui::AlertView::dismissAllWithoutCallbacks();
        PCModalManager::sharedManager().resetForTesting();
        ui::Keyboard::shared().reset();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PostcardOrderTest::TearDown();
    }

    void open(const std::optional<std::string>& billing = std::nullopt)
    {
        fetchBilling(billing);
        screen = PCOrderViewController::initWithOrderManager(order);
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        driver.setRootViewController(nav);
        nav->pushViewController(screen, false);
        settle();
    }

    PCCreditCardView& form() const { return *screen->creditCardView(); }
    // A valid card; the expiry is December, three years on.
    void enterCard()
    {
        form().numberTextField()->setText("4111-1111-1111-1111");
        form().cvvTextField()->setText("737");
        form().postalTextField()->setText("60601");
        ui::PickerView& picker = *form().pickerView();
        picker.selectRow(11, 0, false);
        picker.selectRow(3, 1, false);
        form().pickerViewDidSelectRow(picker, 3, 1);
    }
    std::string cardExpiry() const { return "12" + form().expiryYears()[3].substr(2); }

    static ui::Button* greenButtonIn(const ui::View& view)
    {
        for (const auto& subview : view.subviews())
            if (auto* button = dynamic_cast<PCGreenButton*>(subview.get()))
                return button;
        return nullptr;
    }
    ui::Button* greenButton() const { return greenButtonIn(*screen->view()); }
    ui::View* barButton() const { return screen->navigationItem().rightBarButtonItem()->customView().get(); }

    PCLoadingView* overlay() const { return overlayIn(*nav->view()); }
    PCOrderConfirmationViewController* confirmation() const
    {
        for (const auto& pair : PCModalManager::sharedManager()._modalViewPairs())
            if (pair->owner == screen)
                return dynamic_cast<PCOrderConfirmationViewController*>(pair->presentedViewController.get());
        return nullptr;
    }
    bool waitForOutcome()
    {
        return waitFor([&] { return confirmation() || ui::AlertView::visibleAlert(); });
    }

    // The parameters of the `count`-th event of that name, once it reached the service.
    fnd::Value eventParameters(const std::string& name, size_t count = 1)
    {
        EXPECT_TRUE(waitFor([&] { return eventsNamed(name).size() >= count; })) << name;
        const auto events = eventsNamed(name);
        if (events.size() < count || !events[count - 1].form.count("parameters"))
            return {};
        const std::string text = events[count - 1].form.at("parameters");
        return PC_JSONDecoder::decoder()->objectWithUTF8String(text.data(), text.size()).value_or(fnd::Value());
    }
    std::vector<std::string> pathsSince(size_t first) const
    {
        std::vector<std::string> paths;
        const auto requests = service->requests();
        for (size_t i = first; i < requests.size(); ++i)
            paths.push_back(requests[i].path);
        return paths;
    }

    std::shared_ptr<PCOrderViewController> screen;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(OrderScreen, TheRouterMakesItForTheOrderAndItDrivesThatOrder)
{
    PCOrderViewController::registerScreen();
    auto made = PCScreenRegistry::make(PCScreenRegistry::kOrderViewController, {order, {}});
    auto* orderScreen = dynamic_cast<PCOrderViewController*>(made.get());
    ASSERT_TRUE(orderScreen);
    EXPECT_EQ(orderScreen->orderManager(), order);
    EXPECT_EQ(order->delegate().lock().get(), static_cast<PCOrderManagerDelegate*>(orderScreen));
    EXPECT_EQ(orderScreen->title(), "Summary");
    EXPECT_TRUE(orderScreen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(orderScreen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    PCScreenRegistry::registerMaker(PCScreenRegistry::kOrderViewController, {});
}

TEST_F(OrderScreen, TheTotalAndThePaymentFaceComeFromTheBillingReply)
{
    struct Case {
        const char* what;
        std::optional<std::string> billing;  // none: the fake's own (credits pay for everything)
        int state;
    };
    const Case cases[] = {
        {"credits only", std::nullopt, PCCreditCardView::StateCreditsOnly},
        {"a card on file", kSavedCard, PCCreditCardView::StateSavedCard},
        {"a card needed", kCardNeeded, PCCreditCardView::StateNewCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.billing);
        EXPECT_EQ(screen->totalLabel()->text(), "Your total is $0.99");
        EXPECT_EQ(form().state(), c.state);
        // The header holds the total, the form and the rest, one under the other.
        const ui::Float top = screen->totalView()->frame().height();
        const ui::Float formHeight = form().sizeForState(c.state).height;
        EXPECT_EQ(form().frame().minY(), top);
        EXPECT_EQ(screen->remainderView()->frame().minY(), top + formHeight);
        EXPECT_EQ(screen->orderTableView()->tableHeaderView()->frame().height(),
                  top + formHeight + screen->remainderView()->frame().height());
        EXPECT_TRUE(screen->productView()->frontImage()) << "the print photo on the card";
        nav->popViewControllerAnimated(false);
        settle();
        order->setRecipients(fnd::Value::array({recipient("United States"), recipient("Canada")}));
    }
}

TEST_F(OrderScreen, ThePreviewFollowsTheProfilePhotoDownToNone)
{
    selectProfilePhotoFirst();
    open();
    EXPECT_TRUE(screen->productView()->avatarImage());
    avatars->clearAvatarSelection();
    EXPECT_EQ(screen->productView()->avatarImage(), nullptr);
    EXPECT_TRUE(screen->productView()->frontImage()) << "the print photo stays";
}

TEST_F(OrderScreen, AnotherCardGrowsTheHeaderAndTouchesWaitForTheChange)
{
    open(kSavedCard);
    ui::View* another = driver.findByAccessibilityLabel("Use another card");
    ASSERT_TRUE(another);
    ASSERT_TRUE(driver.tap(another));
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    settle();
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_EQ(form().state(), PCCreditCardView::StateNewCard);
    const ui::Float top = screen->totalView()->frame().height();
    const ui::Float formHeight = form().sizeForState(PCCreditCardView::StateNewCard).height;
    EXPECT_EQ(screen->remainderView()->frame().minY(), top + formHeight);
    EXPECT_EQ(screen->orderTableView()->tableHeaderView()->frame().height(),
              top + formHeight + screen->remainderView()->frame().height());
}

TEST_F(OrderScreen, MissingCardDetailsAreListedAndNothingIsOrdered)
{
    enum Entry { Nothing, ShortCode, LastMonth };
    struct Case {
        const char* what;
        Entry entry;
        std::string message;
        bool leftAligned;
    };
    const Case cases[] = {
        {"nothing entered", Nothing,
         "- You must enter a credit card.\n- You must enter a cvv.\n- You must enter an expiration date.\n- You "
         "must enter a zip.",
         true},
        {"a short security code", ShortCode, "Your cvv must be at least 3 digits.", false},
        {"a card that ran out last month", LastMonth, "That expiration date is in the past.", false},
    };
    // 14 December 2026, noon UTC: the picker's first year is 2026.
    fnd::Date::setNowForTesting([] { return fnd::Date::fromTimeIntervalSince1970(1797249600); });
    open(kCardNeeded);
    const size_t before = service->requests().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.entry != Nothing)
            enterCard();
        if (c.entry == ShortCode)
            form().cvvTextField()->setText("73");
        if (c.entry == LastMonth) {
            form().cvvTextField()->setText("737");
            ui::PickerView& picker = *form().pickerView();
            picker.selectRow(10, 0, false);
            picker.selectRow(0, 1, false);
            form().pickerViewDidSelectRow(picker, 0, 1);
            ASSERT_EQ(form().expiryTextField()->text(), "11/26");
        }
        ASSERT_TRUE(driver.tap(greenButton()));
        ui::AlertView* alert = ui::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Correction(s) Needed");
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_TRUE(alert->messageLabel());
        EXPECT_EQ(alert->messageLabel()->textAlignment(),
                  c.leftAligned ? ui::TextAlignment::Left : ui::TextAlignment::Center);
        EXPECT_EQ(overlay(), nullptr);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    EXPECT_TRUE(pathsSince(before).empty()) << service->log();
    EXPECT_TRUE(eventsNamed("EVENT_onClickBuy").empty());
}

TEST_F(OrderScreen, ACardOrderPaysWithTheCardAndShowsTheConfirmationInACard)
{
    open(kCardNeeded);
    enterCard();
    const size_t before = service->requests().size();
    ASSERT_TRUE(driver.tap(greenButton()));
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->loadingLabel().text(), "Processing...");
    EXPECT_EQ(eventParameters("EVENT_onClickBuy"), fnd::Value::dictionary({{"button", "bottom"}}));

    ASSERT_TRUE(waitForOutcome()) << service->log();
    ASSERT_TRUE(confirmation()) << (ui::AlertView::visibleAlert() ? ui::AlertView::visibleAlert()->message() : "");
    EXPECT_EQ(pathsSince(before), (std::vector<std::string>{"/photo", "/billing/process", "/postcard"}));
    const auto payment = service->requestsTo("/billing/process");
    ASSERT_EQ(payment.size(), 1u);
    const auto& fields = payment[0].fields();
    EXPECT_EQ(fields.at("ccnum"), "4111111111111111");
    EXPECT_EQ(fields.at("expiry"), cardExpiry());
    EXPECT_EQ(fields.at("cvv"), "737");
    EXPECT_EQ(fields.at("zip"), "60601");
    EXPECT_EQ(
        eventParameters("EVENT_onOrderComplete"),
        fnd::Value::dictionary({{"has_avatar", "no"}, {"has_message", "no"}, {"recipients", "2"}, {"price", "0.99"}}));
    driver.advance(1);
    settle();
    EXPECT_EQ(overlay(), nullptr);

    // The confirmation's finish button ends the client.
    int finished = 0;
    auto observation = fnd::NotificationCenter::defaultCenter().observe(PCOrderDidProcessNotification, nullptr,
                                                                        [&](const fnd::Notification&) { ++finished; });
    PCOrderConfirmationViewController* shown = confirmation();
    ASSERT_TRUE(shown->navigationBar());
    ASSERT_EQ(shown->navigationBar()->items().size(), 1u);
    EXPECT_EQ(shown->navigationBar()->topItem(), &shown->navigationItem());
    ui::Button* finish = greenButtonIn(*shown->view());
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->currentTitle(), "Finish");
    ASSERT_TRUE(driver.tap(finish));
    EXPECT_EQ(finished, 1);
}

TEST_F(OrderScreen, CreditsAloneSkipThePaymentAndTheBarButtonSaysSo)
{
    open();
    ASSERT_EQ(form().state(), PCCreditCardView::StateCreditsOnly);
    const size_t before = service->requests().size();
    ASSERT_TRUE(driver.tap(barButton()));
    EXPECT_EQ(eventParameters("EVENT_onClickBuy"), fnd::Value::dictionary({{"button", "action_bar"}}));
    ASSERT_TRUE(waitForOutcome()) << service->log();
    EXPECT_TRUE(confirmation());
    EXPECT_EQ(pathsSince(before), (std::vector<std::string>{"/photo", "/postcard"}));
}

// A double click on an order button orders once and pays once. The
// service holds its answer to the first press's request (the payment, or
// with credits the postcard itself), which has gone out when the second
// click comes 60 ms later, while the "Processing..." overlay still fades in.
TEST_F(OrderScreen, ADoubleClickOnAnOrderButtonOrdersAndPaysOnce)
{
    struct Case {
        const char* what;
        std::optional<std::string> billing;  // none: credits pay for everything
        bool bar;                            // the bar's Order rather than Place Order
    };
    const Case cases[] = {
        {"credits, Place Order", std::nullopt, false},
        {"credits, the bar's Order", std::nullopt, true},
        {"a card, Place Order", kCardNeeded, false},
        {"a card, the bar's Order", kCardNeeded, true},
    };
    uploadPhotoFirst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.billing);
        if (c.billing)
            enterCard();
        const std::string first = c.billing ? "/billing/process" : "/postcard";
        const size_t orders = service->requestsTo("/postcard").size();
        const size_t charges = service->requestsTo("/billing/process").size();
        const size_t firstSent = service->requestsTo(first).size();
        service->enqueueFault(first, "hold");
        ui::View* button = c.bar ? barButton() : greenButton();
        ASSERT_TRUE(driver.tap(button));
        ASSERT_TRUE(waitFor([&] { return service->requestsTo(first).size() > firstSent; })) << service->log();
        driver.advance(testing_support::kDoubleClickApart);
        ASSERT_TRUE(driver.tap(button));
        service->releaseAll();
        ASSERT_TRUE(waitForOutcome()) << service->log();
        EXPECT_TRUE(waitForTransfersToEnd());
        EXPECT_TRUE(confirmation()) << alertText();
        EXPECT_EQ(service->requestsTo("/postcard").size(), orders + 1) << service->log();
        EXPECT_EQ(service->requestsTo("/billing/process").size(), charges + (c.billing ? 1 : 0)) << service->log();
        PCModalManager::sharedManager().resetForTesting();
        nav->popViewControllerAnimated(false);
        settle();
        order->setRecipients(fnd::Value::array({recipient("United States"), recipient("Canada")}));
    }
}

TEST_F(OrderScreen, OnThePhoneTheConfirmationIsAPlatformModal)
{
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
    open();
    ASSERT_TRUE(driver.tap(greenButton()));
    ASSERT_TRUE(waitFor([&] { return screen->presentedViewController() != nullptr; })) << service->log();
    EXPECT_TRUE(dynamic_cast<PCOrderConfirmationViewController*>(screen->presentedViewController().get()));
    EXPECT_TRUE(PCModalManager::sharedManager()._modalViewPairs().empty());
}

TEST_F(OrderScreen, TheCompletedOrderTellsWhetherItHadAProfilePhotoAndAMessage)
{
    struct Case {
        const char* what;
        bool profilePhoto;
        std::optional<std::string> message;
        const char* hasAvatar;
        const char* hasMessage;
    };
    const Case cases[] = {
        {"no message", false, std::nullopt, "no", "no"},
        {"an empty message", false, "", "no", "no"},
        {"a message and a profile photo", true, "Hello from Chicago", "yes", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = eventsNamed("EVENT_onOrderComplete").size();
        config->setMessage(c.message);
        if (c.profilePhoto)
            selectProfilePhotoFirst();
        open();
        EXPECT_EQ(screen->productView()->message(), c.message.value_or(""));
        EXPECT_EQ(screen->productView()->avatarImage() != nullptr, c.profilePhoto);
        screen->orderButtonTouched(nullptr);
        ASSERT_TRUE(waitForOutcome()) << service->log();
        const fnd::Value parameters = eventParameters("EVENT_onOrderComplete", before + 1);
        EXPECT_EQ(parameters["has_avatar"].string(), c.hasAvatar);
        EXPECT_EQ(parameters["has_message"].string(), c.hasMessage);
        PCModalManager::sharedManager().resetForTesting();
        nav->popViewControllerAnimated(false);
        settle();
        order->setRecipients(fnd::Value::array({recipient("United States"), recipient("Canada")}));
    }
}

TEST_F(OrderScreen, AFailedOrderSaysWhyAndTheNextTryGoesThrough)
{
    struct Case {
        const char* what;
        std::function<void(const PostcardFakeService&)> script;
        std::string title;
        std::string message;
    };
    const Case cases[] = {
        {"the service refuses the card",
         [](const PostcardFakeService& fake) {
             fake.enqueueJSON("/billing/process", R"({"result": "error", "message": "Your card was declined."})");
         },
         "Correction(s) Needed", "Your card was declined."},
        {"the connection is reset",
         [](const PostcardFakeService& fake) { fake.enqueueFault("/billing/process", "reset"); }, "We're Sorry",
         "An error has occurred. Please try again."},
    };
    size_t failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(kCardNeeded);
        enterCard();
        c.script(*service);
        ASSERT_TRUE(driver.tap(greenButton()));
        ASSERT_TRUE(waitForOutcome()) << service->log();
        ui::AlertView* alert = ui::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(confirmation(), nullptr);
        const fnd::Value parameters = eventParameters("EVENT_onOrderFail", ++failures);
        EXPECT_EQ(parameters, fnd::Value::dictionary({{"title", c.title}, {"message", c.message}}))
            << parameters.description();
        driver.advance(1);
        settle();
        EXPECT_EQ(overlay(), nullptr);
        EXPECT_EQ(nav->topViewController(), screen.get()) << "the screen stays for another try";

        ui::AlertView::dismissAllWithoutCallbacks();
        service->dropScripted("/billing/process");
        ASSERT_TRUE(driver.tap(greenButton()));
        ASSERT_TRUE(waitForOutcome()) << service->log();
        EXPECT_TRUE(confirmation());
        EXPECT_EQ(form().numberTextField()->text(), "4111-1111-1111-1111") << "what was typed stays";
        PCModalManager::sharedManager().resetForTesting();
        nav->popViewControllerAnimated(false);
        settle();
        order->setRecipients(fnd::Value::array({recipient("United States"), recipient("Canada")}));
    }
}

TEST_F(OrderScreen, AnOrderWhoseAnswerIsLostMayHaveBeenPlacedAndOrderingItAgainAsksFirst)
{
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed ? "ordered again" : "not ordered again");
        testing_support::LogCapture log;
        open();
        // The service takes the order, then closes the connection unanswered.
        service->enqueueFault("/postcard", "close");
        const size_t ordersBefore = service->requestsTo("/postcard").size();
        ASSERT_TRUE(driver.tap(greenButton()));
        ASSERT_TRUE(waitForOutcome()) << service->log();
        EXPECT_EQ(service->requestsTo("/postcard").size(), ordersBefore + 1) << "the service received the order";
        EXPECT_EQ(confirmation(), nullptr);
        EXPECT_EQ(alertTitle(), "Order Not Confirmed");
        EXPECT_EQ(alertMessage(),
                  "Your order was sent, but its confirmation did not arrive, so it may have been placed. Please check "
                  "your e-mail for the order's confirmation before you order this card again.");
        EXPECT_TRUE(log.contains("Postcard request failed: " + service->host() + " /postcard: ")) << log.text();
        EXPECT_TRUE(log.contains("NSURLErrorDomain -1005")) << log.text();
        driver.advance(1);
        settle();
        ui::AlertView::dismissAllWithoutCallbacks();

        // The same card again: the screen asks before anything is sent.
        ASSERT_TRUE(driver.tap(greenButton()));
        EXPECT_EQ(alertTitle(), "Order Again?");
        EXPECT_EQ(alertMessage(),
                  "Your last order of this card may have been placed already. Do you want to order it again?");
        EXPECT_EQ(overlay(), nullptr) << "nothing is under way while the question is up";
        ASSERT_TRUE(driver.tapTitle(confirmed ? "Order Again" : "Cancel"));
        if (confirmed) {
            ASSERT_TRUE(waitForOutcome()) << service->log();
            EXPECT_TRUE(confirmation()) << alertText();
            const auto orders = service->requestsTo("/postcard");
            ASSERT_EQ(orders.size(), ordersBefore + 2);
            EXPECT_EQ(orders[ordersBefore + 1].fields(), orders[ordersBefore].fields()) << "the same card";
        } else {
            EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
            EXPECT_TRUE(waitForTransfersToEnd());
            driver.advance(1);
            settle();
            EXPECT_EQ(service->requestsTo("/postcard").size(), ordersBefore + 1) << "no second order";
            EXPECT_EQ(overlay(), nullptr);
        }
        PCModalManager::sharedManager().resetForTesting();
        nav->popViewControllerAnimated(false);
        settle();
        order->setRecipients(fnd::Value::array({recipient("United States"), recipient("Canada")}));
    }
}

TEST_F(OrderScreen, RecipientRowsCarryTheRoundedEndsOfTheList)
{
    struct Row {
        std::string name;
        ui::Float height;
        ui::Float labelTop;
        ui::Float labelHeight;
        bool separator;
        const char* image;
    };
    struct Case {
        const char* what;
        fnd::Value recipients;
        std::vector<Row> rows;
    };
    const auto person = [](const char* first, const char* last, bool you) {
        return fnd::Value::dictionary({{"firstname", first}, {"lastname", last}, {"you", you}});
    };
    const auto named = [](const char* name) {
        return fnd::Value::dictionary({{"name", name}, {"firstname", "X"}, {"lastname", "Y"}});
    };
    const Case cases[] = {
        {"one recipient",
         fnd::Value::array({person("Ann", "Lee", true)}),
         {{"Ann Lee (you)", 48, 0, 48, false, "whole"}}},
        {"three recipients",
         fnd::Value::array({named("Ann Example"), person("Bo", "Berg", false), named("Cy Twombly")}),
         {{"Ann Example", 48, 4, 44, true, "top"},
          {"Bo Berg", 44, 0, 44, true, "center"},
          {"Cy Twombly", 48, 0, 44, false, "bottom"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        order->setRecipients(c.recipients);
        open();
        ui::TableView& table = *screen->orderTableView();
        ASSERT_EQ(table.numberOfRowsInSection(0), int(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const Row& row = c.rows[i];
            const ui::IndexPath path{0, int(i)};
            auto cell = screen->tableViewCellForRowAtIndexPath(table, path);
            EXPECT_EQ(cell->reuseIdentifier(), PCOrderViewController::kCellIdentifier);
            EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
            EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, path), row.height);
            auto* label = dynamic_cast<ui::Label*>(cell->viewWithTag(PCOrderViewController::kNameLabelTag));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), row.name);
            EXPECT_EQ(label->frame(), ui::Rect(20, row.labelTop, 280, row.labelHeight));
            ui::View* separator = cell->viewWithTag(PCOrderViewController::kSeparatorTag);
            ASSERT_TRUE(separator);
            EXPECT_EQ(!separator->isHidden(), row.separator);
            auto* background = dynamic_cast<ui::ImageView*>(cell->backgroundView());
            ASSERT_TRUE(background && background->image());
            const auto expected = gfx::Image::named(
                std::string("Postcard.framework/Resources/bg_tableview_cell_white_") + row.image + ".png");
            ASSERT_TRUE(expected);
            EXPECT_EQ(background->image()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast),
                      expected->bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast))
                << row.image;
        }
        nav->popViewControllerAnimated(false);
        settle();
    }
}

// A recipient's row names it by its whole name when that is text, else by
// the parts it has, with no blank for a missing one.
TEST_F(OrderScreen, RecipientRowsNameTheRecipientByTheNamesItHas)
{
    using fnd::Value;
    const struct {
        Value recipient;
        const char* shown;
    } cases[] = {
        {Value::dictionary({{"name", "Ann Example"}, {"firstname", "X"}, {"lastname", "Y"}}), "Ann Example"},
        {Value::dictionary({{"firstname", "Ann"}}), "Ann"},
        {Value::dictionary({{"lastname", "Lee"}}), "Lee"},
        {Value::dictionary({{"firstname", "Ann"}, {"you", true}}), "Ann (you)"},
        {Value::dictionary({{"name", Value()}, {"firstname", "Ann"}, {"lastname", "Lee"}}), "Ann Lee"},
        {Value::dictionary({{"name", 7}, {"firstname", "Ann"}, {"lastname", "Lee"}}), "Ann Lee"},
    };
    Value::Array recipients;
    for (const auto& c : cases)
        recipients.push_back(c.recipient);
    order->setRecipients(Value(std::move(recipients)));
    open();
    ui::TableView& table = *screen->orderTableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto cell = screen->tableViewCellForRowAtIndexPath(table, {0, int(i)});
        auto* label = dynamic_cast<ui::Label*>(cell->viewWithTag(PCOrderViewController::kNameLabelTag));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), cases[i].shown) << i;
    }
}

TEST_F(OrderScreen, TappingTheFirstCardFieldKeepsTheTotalInViewWhereTheKeyboardLeavesTheFormFree)
{
    open(kCardNeeded);
    ui::TableView& list = *screen->orderTableView();
    ASSERT_TRUE(driver.tap(form().numberTextField()));
    settle();
    ASSERT_TRUE(form().numberTextField()->isFirstResponder());
    const ui::Rect shown = list.convertRectToView(list.bounds(), nullptr);
    const ui::Rect total = screen->totalLabel()->convertRectToView(screen->totalLabel()->bounds(), nullptr);
    EXPECT_EQ(screen->totalLabel()->text().rfind("Your total is $", 0), 0u) << screen->totalLabel()->text();
    EXPECT_TRUE(shown.contains(total)) << "the total stays in view";
    EXPECT_EQ(list.contentOffset().y, 0);
}

TEST_F(OrderScreen, TheKeyboardScrollsTheListOnlyAsFarAsItWouldCoverTheFormWhileTheScreenIsShown)
{
    open(kCardNeeded);
    ui::TableView& list = *screen->orderTableView();
    const ui::Rect formArea = form().convertRectToView(form().bounds(), nullptr);
    const ui::Float formAtTop = form().frame().minY() + 3;
    auto keyboardWillShowWithTop = [](ui::Float top) {
        fnd::Value::Dictionary info;
        info[std::string(ui::kKeyboardFrameEndUserInfoKey)] = ui::Keyboard::valueForRect(ui::Rect(0, top, 1024, 352));
        fnd::NotificationCenter::defaultCenter().post(std::string(ui::kKeyboardWillShowNotification),
                                                      static_cast<const void*>(nullptr), fnd::Value(std::move(info)));
    };
    struct Case {
        const char* name;
        ui::Float keyboardTop;
        ui::Float offset;
    };
    for (const Case& c :
         {Case{"below the form", formArea.maxY() + 10, 0}, Case{"over its last 20 points", formArea.maxY() - 20, 20},
          Case{"over all of it", formArea.minY(), formAtTop}}) {
        SCOPED_TRACE(c.name);
        list.setContentOffset({0, 0});
        keyboardWillShowWithTop(c.keyboardTop);
        settle();
        EXPECT_EQ(list.contentOffset().y, c.offset);
    }

    auto kept = screen;
    nav->popViewControllerAnimated(false);
    settle();
    kept->orderTableView()->setContentOffset({0, 0});
    keyboardWillShowWithTop(formArea.minY());
    settle();
    EXPECT_EQ(kept->orderTableView()->contentOffset().y, 0) << "no longer listening";
}

TEST_F(OrderScreen, ItsAppearanceIsLoggedAndLeavingForgetsTheRecipientsAndTheBilling)
{
    open(kCardNeeded);
    EXPECT_TRUE(waitFor([&] { return eventsNamed("VIEW_order").size() == 1; }));
    ASSERT_EQ(order->numberOfRecipients(), 2u);
    ASSERT_FALSE(order->billingInfo().isNull());
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(order->numberOfRecipients(), 0u);
    EXPECT_TRUE(order->billingInfo().isNull());
}

}  // namespace
