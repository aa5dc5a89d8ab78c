#include "PostcardPhotoTestSupport.h"
#include "PostcardScreenTestSupport.h"

#include "postcard/screens/PCContactsViewController.h"
#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/service/PCServiceSettings.h"
#include "postcard/session/PCOrderManager.h"
#include "postcard/views/PCContactsTableViewCell.h"
#include "postcard/views/PCCreditCardView.h"
#include "postcard/views/PCLoadingView.h"

#include "support/RealTimeWait.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/AlertView.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testing_support::PostcardFakeService;
using ContactsScreen = PCContactsViewController;

namespace {

fnd::Value hostRecipient(const std::string& name)
{
    return fnd::Value::dictionary({{"name", fnd::Value(name)},
                                   {"street1", fnd::Value("7 Host Rd")},
                                   {"city", fnd::Value("Salem")},
                                   {"state", fnd::Value("OR")},
                                   {"postalcode", fnd::Value("97301")},
                                   {"country", fnd::Value("United States")}});
}

// The fake's own book, for a reply that is held back.
constexpr const char* kFakeBook =
    R"({"result": "ok", "recipients": [{"id": "c1", "name": "Bob Example", "street1": "1 Main St", "city": "Chicago",
       "state": "IL"}, {"id": "c2", "firstname": "Carol", "lastname": "Doe", "member": true, "has_address": false}]})";

// The recipient list on the phone, first in a navigation stack, signed in
// against the fake service (whose book holds "Bob Example" and "Carol Doe"),
// with a stand-in for the order screen that keeps the order it was made for.
class PostcardContactsScreen : public postcard_test::PostcardSignedInTest, protected postcard_test::ScreenDriving {
protected:
    void SetUp() override
    {
        PostcardSignedInTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
        ui::AlertView::dismissAllWithoutCallbacks();
        PCModalManager::sharedManager().resetForTesting();
        session->updateCardApiAuthentication(true);
        config->setHasRetrievedHello(true);
        router = PCRouteManager::init();
        registerStandIn(PCScreenRegistry::kOrderViewController, "order", [this](const PCScreenArguments& arguments) {
            orderScreenOrders.push_back(arguments.orderManager);
        });
        order = PCOrderManager::init();
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForTransfersToEnd()) << service->log();
        PCScreenRegistry::registerMaker(PCScreenRegistry::kOrderViewController, {});
        ui::AlertView::dismissAllWithoutCallbacks();
        PCModalManager::sharedManager().resetForTesting();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PostcardSignedInTest::TearDown();
    }

    void open()
    {
        screen = ContactsScreen::initWithOrderManager(order);
        nav = std::make_shared<ui::NavigationController>(screen);
        driver.setRootViewController(nav);
        settle();
    }
    // Opens the screen and waits for the service's book.
    void openAndRead()
    {
        open();
        ASSERT_TRUE(waitFor([&] { return screen->contactsManager().hasRetrievedAddressBookContacts(); }))
            << service->log();
        settle();
    }

    int rows() const { return screen->tableView()->numberOfRowsInSection(0); }
    PCContactsTableViewCell* cellAt(int row) const
    {
        return dynamic_cast<PCContactsTableViewCell*>(screen->tableView()->cellForRowAtIndexPath({0, row}).get());
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> shown;
        for (int row = 0; row < rows(); ++row)
            shown.push_back(cellAt(row) ? cellAt(row)->nameLabel().text() : std::string("(no cell)"));
        return shown;
    }
    std::vector<bool> selection() const
    {
        std::vector<bool> selected;
        for (int row = 0; row < rows(); ++row)
            selected.push_back(screen->contactsManager().contactIsSelectedAtIndex(size_t(row)));
        return selected;
    }
    // The loading or empty-list row's label and spinner.
    ui::Label* singleRowLabel() const
    {
        auto cell = screen->tableView()->cellForRowAtIndexPath({0, 0});
        return cell ? dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(ContactsScreen::kLoadingLabelTag))
                    : nullptr;
    }
    ui::ActivityIndicatorView* singleRowSpinner() const
    {
        auto cell = screen->tableView()->cellForRowAtIndexPath({0, 0});
        return cell ? dynamic_cast<ui::ActivityIndicatorView*>(
                          cell->contentView()->viewWithTag(ContactsScreen::kActivityIndicatorTag))
                    : nullptr;
    }
    ui::Float rowHeight(int row) const { return screen->tableView()->rectForRowAtIndexPath({0, row}).height(); }
    void tapRow(int row)
    {
        screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), {0, row});
        settle();
    }
    PCLoadingView* overlay() const { return overlayIn(*screen->view()); }
    bool errorShown() const { return driver.findByTitle("There was an error retrieving your contacts.") != nullptr; }

    std::shared_ptr<PCRouteManager> router;
    std::shared_ptr<PCOrderManager> order;
    std::shared_ptr<ContactsScreen> screen;
    std::shared_ptr<ui::NavigationController> nav;
    std::vector<std::shared_ptr<PCOrderManager>> orderScreenOrders;
};

TEST_F(PostcardContactsScreen, TheHostsRecipientsComeFirstInTheirOrderAndSelected)
{
    config->setRecipients(fnd::Value::array({hostRecipient("Ann Host"), hostRecipient("Dan Host")}));
    service->enqueue("/addressbook/read", postcard_test::scriptedReply(kFakeBook, "hold"));
    open();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann Host", "Dan Host"}));
    EXPECT_EQ(selection(), (std::vector<bool>{true, true}));
    EXPECT_EQ(screen->title(), "Recipients (2)");
    EXPECT_EQ(screen->tableView()->tableFooterView(), screen->footerView()) << "the book is on its way";

    service->releaseOne();
    ASSERT_TRUE(waitFor([&] { return screen->contactsManager().hasRetrievedAddressBookContacts(); })) << service->log();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann Host", "Dan Host", "Bob Example", "Carol Doe"}));
    EXPECT_EQ(selection(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(screen->tableView()->tableFooterView(), nullptr);
    EXPECT_EQ(cellAt(3)->addressLabel().text(), "Request Pending");
    EXPECT_NE(cellAt(3)->leftAccessoryView().image(), nullptr) << "a member whose address is pending";
    EXPECT_EQ(screen->continueButton()->currentTitle(), router->continueStringForCurrentRoute(3));
    ASSERT_TRUE(waitFor([&] { return eventsNamed("VIEW_contacts").size() == 1; })) << service->log();
}

TEST_F(PostcardContactsScreen, TheTitleCountsTheSelectedRecipients)
{
    config->setRecipients(fnd::Value::array({hostRecipient("Ann Host")}));
    openAndRead();
    EXPECT_EQ(screen->title(), "Recipients (1)");
    tapRow(1);
    tapRow(2);
    EXPECT_EQ(screen->title(), "Recipients (3)");
    for (int row = 0; row < 3; ++row)
        tapRow(row);
    EXPECT_EQ(screen->title(), "Recipients");
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
    ASSERT_NE(screen->navigationItem().titleView(), nullptr) << "the red title label";
}

TEST_F(PostcardContactsScreen, RowsAre62HighAtTheEndsAnd58BetweenAndTheSingleRowFillsTheTable)
{
    config->setRecipients(fnd::Value::array({hostRecipient("Ann Host")}));
    openAndRead();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(rowHeight(0), 62);
    EXPECT_EQ(rowHeight(1), 58);
    EXPECT_EQ(rowHeight(2), 62);
    EXPECT_EQ(cellAt(0)->position(), PCRoundedTableViewCell::PositionTop);
    EXPECT_EQ(cellAt(1)->position(), PCRoundedTableViewCell::PositionMiddle);
    EXPECT_EQ(cellAt(2)->position(), PCRoundedTableViewCell::PositionBottom);
    EXPECT_EQ(cellAt(1)->leftAccessoryView().image(), nullptr) << "a plain contact";

    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(pad ? ui::UserInterfaceIdiom::Pad
                                                                        : ui::UserInterfaceIdiom::Phone);
        config->setRecipients(fnd::Value::array());
        service->enqueue("/addressbook/read", postcard_test::scriptedReply(kFakeBook, "hold"));
        open();
        ui::TableView& table = *screen->tableView();
        EXPECT_EQ(rowHeight(0),
                  table.frame().height() - table.tableHeaderView()->frame().height() - 20 - (pad ? 40 : 0));
        service->releaseOne();
        ASSERT_TRUE(waitFor([&] { return screen->contactsManager().hasRetrievedAddressBookContacts(); }));
        screen.reset();
        nav.reset();
    }
}

TEST_F(PostcardContactsScreen, AnEmptyBookSaysSoAndOffersNoEdit)
{
    const std::pair<const char*, const char*> replies[] = {
        {"an empty list", R"({"result": "ok", "recipients": []})"},
        {"no addresses", R"({"result": "error", "reference": "NO_ADDRESSES"})"},
    };
    for (const auto& [what, json] : replies) {
        SCOPED_TRACE(what);
        service->enqueue("/addressbook/read", postcard_test::scriptedReply(json, "hold"));
        open();
        ASSERT_EQ(rows(), 1);
        ASSERT_NE(singleRowLabel(), nullptr);
        EXPECT_EQ(singleRowLabel()->text(), "Loading...");
        EXPECT_TRUE(singleRowSpinner()->isAnimating());

        service->releaseOne();
        ASSERT_TRUE(waitFor([&] { return screen->contactsManager().hasRetrievedAddressBookContacts(); }))
            << service->log();
        settle();
        ASSERT_EQ(rows(), 1);
        ASSERT_NE(singleRowLabel(), nullptr);
        EXPECT_EQ(singleRowLabel()->text(), "You do not have any contacts.");
        EXPECT_EQ(singleRowLabel()->font(), ui::Font::boldSystemFont(14));
        EXPECT_FALSE(singleRowSpinner()->isAnimating());
        EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
    }
}

TEST_F(PostcardContactsScreen, AFailedReadShowsItsErrorAndTryAgainReadsAgain)
{
    struct Case {
        const char* what;
        bool hostRecipients;  // the error shows under them rather than in the list's only row
    };
    for (const Case& c : {Case{"no host recipients", false}, Case{"host recipients", true}}) {
        SCOPED_TRACE(c.what);
        config->setRecipients(c.hostRecipients ? fnd::Value::array({hostRecipient("Ann Host")}) : fnd::Value::array());
        const size_t readsBefore = service->requestsTo("/addressbook/read").size();
        service->enqueueFault("/addressbook/read", "reset");
        open();
        ASSERT_TRUE(waitFor([&] { return screen->shouldShowError(); })) << service->log();
        settle();
        EXPECT_TRUE(errorShown());
        EXPECT_EQ(screen->tableView()->tableFooterView() != nullptr, c.hostRecipients);

        ASSERT_TRUE(driver.tapTitle("Try Again"));
        EXPECT_FALSE(screen->shouldShowError());
        ASSERT_TRUE(waitFor([&] { return screen->contactsManager().hasRetrievedAddressBookContacts(); }))
            << service->log();
        settle();
        EXPECT_FALSE(errorShown());
        EXPECT_EQ(service->requestsTo("/addressbook/read").size(), readsBefore + 2);
        EXPECT_EQ(rows(), c.hostRecipients ? 3 : 2);
        EXPECT_EQ(screen->tableView()->tableFooterView(), nullptr);
    }
}

TEST_F(PostcardContactsScreen, EditAndDoneSwitchEditingWhichOpensOnlyEditableRowsAndDeletesOnlyDeletableOnes)
{
    service->enqueueJSON("/addressbook/read", R"({"result": "ok", "recipients": [
        {"id": "c1", "name": "Bob Example", "street1": "1 Main St"},
        {"id": "c9", "name": "Ann Lee", "you": true, "editable": false, "deletable": false}]})");
    openAndRead();
    auto barTitle = [&] {
        const auto& item = screen->navigationItem().rightBarButtonItem();
        auto* button = item ? dynamic_cast<ui::Button*>(item->customView().get()) : nullptr;
        return button ? button->currentTitle() : std::string("(none)");
    };
    EXPECT_EQ(barTitle(), "Edit");
    EXPECT_FALSE(screen->tableView()->isEditing());
    screen->_editButtonTouched();
    settle();
    EXPECT_EQ(barTitle(), "Done");
    EXPECT_TRUE(screen->tableView()->isEditing());
    ui::TableView& table = *screen->tableView();
    EXPECT_EQ(screen->tableViewEditingStyleForRowAtIndexPath(table, {0, 0}), ui::TableViewCellEditingStyle::Delete);
    EXPECT_EQ(screen->tableViewEditingStyleForRowAtIndexPath(table, {0, 1}), ui::TableViewCellEditingStyle::None);
    EXPECT_EQ(cellAt(1)->nameLabel().text(), "Ann Lee (you)");
    EXPECT_EQ(cellAt(0)->editingAccessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cellAt(1)->editingAccessoryType(), ui::TableViewCellAccessoryType::None);

    tapRow(1);
    EXPECT_EQ(screen->addressController(), nullptr) << "not editable";
    EXPECT_EQ(selection(), (std::vector<bool>{false, false})) << "a tap while editing selects nothing";
    screen->tableViewCommitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, {0, 1});
    EXPECT_EQ(rows(), 2) << "not deletable";

    screen->_doneButtonTouched();
    settle();
    EXPECT_EQ(barTitle(), "Edit");
    EXPECT_FALSE(screen->tableView()->isEditing());
}

TEST_F(PostcardContactsScreen, DeletingARowRedrawsTheNewEndsOrTheEmptyList)
{
    struct Case {
        const char* what;
        bool hostRecipient;
        int row;
        std::vector<std::string> left;
        const char* deletedIdentifier;  // "" when nothing goes to the service
    };
    const Case cases[] = {
        {"the first", true, 0, {"Bob Example", "Carol Doe"}, ""},
        {"the last", true, 2, {"Ann Host", "Bob Example"}, "c2"},
        {"the only", false, 0, {}, "c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config->setRecipients(c.hostRecipient ? fnd::Value::array({hostRecipient("Ann Host")}) : fnd::Value::array());
        if (c.left.empty())
            service->enqueueJSON("/addressbook/read",
                                 R"({"result": "ok", "recipients": [{"id": "c1", "name": "Bob"}]})");
        openAndRead();
        screen->_editButtonTouched();
        settle();
        const size_t deletesBefore = service->requestsTo("/addressbook/delete").size();
        screen->tableViewCommitEditingStyle(*screen->tableView(), ui::TableViewCellEditingStyle::Delete, {0, c.row});
        settle();
        if (c.left.empty()) {
            ASSERT_EQ(rows(), 1);
            ASSERT_NE(singleRowLabel(), nullptr);
            EXPECT_EQ(singleRowLabel()->text(), "You do not have any contacts.");
            EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
        } else {
            EXPECT_EQ(names(), c.left);
            EXPECT_EQ(cellAt(0)->position(), PCRoundedTableViewCell::PositionTop);
            EXPECT_EQ(cellAt(1)->position(), PCRoundedTableViewCell::PositionBottom);
        }
        if (*c.deletedIdentifier) {
            ASSERT_TRUE(waitFor([&] { return screen->contactsManager().deleteModels().empty(); })) << service->log();
            const auto deletes = service->requestsTo("/addressbook/delete");
            ASSERT_EQ(deletes.size(), deletesBefore + 1);
            EXPECT_EQ(deletes.back().fields().at("id"), c.deletedIdentifier);
        } else {
            EXPECT_TRUE(screen->contactsManager().deleteModels().empty());
        }
        EXPECT_EQ(screen->title(), c.hostRecipient && c.row != 0 ? "Recipients (1)" : "Recipients");
    }
}

TEST_F(PostcardContactsScreen, AChangedRecipientWithoutAnIdentifierChangesOnlyHere)
{
    config->setRecipients(fnd::Value::array({hostRecipient("Ann Host")}));
    openAndRead();
    const fnd::Value changed = hostRecipient("Ann Changed");
    struct Case {
        const char* what;
        int row;
        size_t updates;  // requests to the service
    };
    for (const Case& c : {Case{"from the host", 0, 0}, Case{"from the service", 1, 1}}) {
        SCOPED_TRACE(c.what);
        screen->setEditing(true, false);
        tapRow(c.row);
        auto* form = screen->addressController();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(nav->topViewController(), form) << "the change form is pushed";
        EXPECT_EQ(form->type(), 2);
        EXPECT_EQ(form->updateIndex(), c.row);
        screen->addressViewControllerDidFinishWithNewAddress(*form, changed, false);
        ASSERT_TRUE(waitFor([&] { return screen->addressController() == nullptr; })) << service->log();
        settle();
        EXPECT_EQ(nav->topViewController(), screen.get());
        EXPECT_EQ(service->requestsTo("/addressbook/update").size(), c.updates);
        EXPECT_EQ(names()[size_t(c.row)], "Ann Changed");
    }
    EXPECT_EQ(service->requestsTo("/addressbook/update").at(0).fields().at("id"), "c1");
}

// Back from the change form lets it go, with the verification it was
// waiting for: kept, the form would live on hidden, resizing its table at
// every later keyboard, and save the change the user left once the
// verification answered.
TEST_F(PostcardContactsScreen, BackFromTheChangeFormLetsItGoWithItsVerification)
{
    openAndRead();
    screen->setEditing(true, false);
    tapRow(0);
    auto form = std::dynamic_pointer_cast<PCAddressViewController>(nav->viewControllers().back());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->type(), 2);
    form->preloadParametersWithAddress(hostRecipient("Bob Moved"));
    service->enqueue("/verify_address",
                     postcard_test::scriptedReply(R"({"result": "ok", "reference": "VERIFIED"})", "hold"));
    form->_actionButtonTouched();
    ASSERT_NE(form->addressModel(), nullptr);
    const std::weak_ptr<PCAddressViewController> leftForm = form;
    form.reset();

    nav->popViewControllerAnimated(true);
    settle();
    EXPECT_EQ(nav->topViewController(), screen.get());
    EXPECT_EQ(screen->addressController(), nullptr);
    EXPECT_TRUE(leftForm.expired());
    service->releaseOne();
    ASSERT_TRUE(waitForTransfersToEnd()) << service->log();
    EXPECT_TRUE(service->requestsTo("/addressbook/update").empty()) << service->log();
    EXPECT_EQ(names()[0], "Bob Example");
}

TEST_F(PostcardContactsScreen, SavingErrorsShowTheirTextsAndTheFormStays)
{
    struct Case {
        const char* what;
        bool create;
        PostcardFakeService::Reply reply;
        const char* title;
        const char* reason;
    };
    const Case cases[] = {
        {"an existing entry", true,
         postcard_test::scriptedReply(R"({"result": "error", "reference": "EXISTING_ENTRY"})"), "Correction(s) Needed",
         "You already have a contact with that address."},
        {"a failed create", true, postcard_test::scriptedReply("", "reset"), "We're Sorry",
         "An error has occurred. Please try again."},
        {"an update conflict", false,
         postcard_test::scriptedReply(R"({"result": "error", "reference": "UPDATE_CONFLICT"})"), "Correction(s) Needed",
         "You already have a contact with that address."},
        {"no address", false, postcard_test::scriptedReply(R"({"result": "error", "reference": "NO_ADDRESS"})"),
         "Correction(s) Needed", "Please enter a valid address."},
    };
    openAndRead();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->enqueue(c.create ? "/addressbook/create" : "/addressbook/update", c.reply);
        if (c.create) {
            screen->addButtonTouched();
        } else {
            screen->setEditing(true, false);
            tapRow(0);
        }
        settle();
        auto* form = screen->addressController();
        ASSERT_NE(form, nullptr);
        screen->addressViewControllerDidFinishWithNewAddress(*form, hostRecipient("Eve New"), true);
        ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlert() != nullptr; })) << service->log();
        EXPECT_EQ(alertTitle(), c.title);
        EXPECT_EQ(alertMessage(), c.reason);
        settle();
        EXPECT_EQ(screen->addressController(), form);
        EXPECT_EQ(form->loadingView(), nullptr);
        if (c.create)
            EXPECT_EQ(screen->modalViewController().get(), form);
        else
            EXPECT_EQ(nav->topViewController(), form);
        ui::AlertView::dismissAllWithoutCallbacks();

        // Corrected, it goes through and the form closes.
        screen->addressViewControllerDidFinishWithNewAddress(*form, hostRecipient("Eve New"), true);
        ASSERT_TRUE(waitFor([&] { return screen->addressController() == nullptr; })) << service->log();
        settle();
        EXPECT_EQ(screen->modalViewController(), nullptr);
        EXPECT_EQ(nav->topViewController(), screen.get());
        EXPECT_EQ(names()[0], "Eve New");
        screen->setEditing(false, false);
    }
    EXPECT_EQ(rows(), 4) << "two created, two changed";
}

// On the pad the new-recipient form comes up in a card of its own, which a
// saved recipient or Cancel closes.
TEST_F(PostcardContactsScreen, OnThePadTheNewRecipientFormIsACardThatSavingOrCancelCloses)
{
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
    openAndRead();
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        screen->addButtonTouched();
        settle();
        auto* form = screen->addressController();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(PCModalManager::sharedManager()._modalViewPairs().size(), 1u);
        EXPECT_EQ(screen->modalViewController(), nullptr) << "not a platform sheet";
        if (save)
            screen->addressViewControllerDidFinishWithNewAddress(*form, hostRecipient("Eve New"), true);
        else
            form->_cancelButtonTouched();
        ASSERT_TRUE(waitFor([&] { return screen->addressController() == nullptr; })) << service->log();
        settle();
        EXPECT_TRUE(PCModalManager::sharedManager()._modalViewPairs().empty());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"Eve New", "Bob Example", "Carol Doe"}));
    EXPECT_EQ(screen->title(), "Recipients (1)");
    EXPECT_EQ(service->requestsTo("/addressbook/create").size(), 1u);
}

// The new-recipient card's keyboard bar is the card form's: segments of the
// same size, clear of the card's foot above the bar.
TEST_F(PostcardContactsScreen, OnThePadTheNewRecipientKeyboardBarIsTheCardFormsAndClearOfTheCard)
{
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
    openAndRead();
    ASSERT_TRUE(driver.tapTitle("Add a New Recipient"));
    settle();
    auto* form = screen->addressController();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(driver.tap(form->textFieldForField(PCAddressViewController::kName)));
    settle();
    ui::TextField& name = *form->textFieldForField(PCAddressViewController::kName);
    ASSERT_TRUE(name.isFirstResponder());
    const ui::View& bar = *name.inputAccessoryView();
    ASSERT_TRUE(bar.window());
    const ui::View& card = *form->view()->superview();
    const auto inWindow = [](const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); };
    const ui::Rect segments = inWindow(form->keyboardControl());
    const ui::Rect barArea = inWindow(bar), cardArea = inWindow(card);

    auto cardForm = PCCreditCardView::initWithOrigin({0, 0}, {}, {});
    EXPECT_EQ(segments.size, cardForm->navigationControl()->frame().size) << "the card form's segments";
    EXPECT_GE(barArea.minY(), cardArea.maxY()) << "under the card";
    EXPECT_GT(segments.minY(), cardArea.maxY()) << "not touching the card's foot";
    EXPECT_GT(segments.minY(), barArea.minY());
    EXPECT_LT(segments.maxY(), barArea.maxY());
}

TEST_F(PostcardContactsScreen, ContinuingWithNobodySelectedAsksForARecipientAndSendsNothing)
{
    openAndRead();
    ASSERT_TRUE(driver.tap(screen->continueButton()));
    EXPECT_EQ(alertTitle(), "One thing...");
    EXPECT_EQ(alertMessage(), "Choose a recipient and we'll move right along!");
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(service->requestsTo("/billing/info").empty());
    EXPECT_EQ(order->numberOfRecipients(), 0u);
}

// Only a billing reply the service calls "ok" opens the order screen: an
// "error" one carries no credit count, which the order would take for
// enough credits and send the postcard unpaid.
TEST_F(PostcardContactsScreen, OnlyAnOkBillingReplyOpensTheOrderScreen)
{
    struct Case {
        const char* what;
        std::optional<PostcardFakeService::Reply> reply;  // none: the fake's own ("ok")
        bool opens;
    };
    const Case cases[] = {
        {"ok", std::nullopt, true},
        {"error", postcard_test::scriptedReply(R"({"result": "error", "reference": "NO_CARD"})"), false},
        {"a transport failure", postcard_test::scriptedReply("", "reset"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orderScreenOrders.clear();
        order = PCOrderManager::init();
        openAndRead();
        tapRow(0);
        if (c.reply)
            service->enqueue("/billing/info", *c.reply);
        ASSERT_TRUE(driver.tap(screen->continueButton()));
        EXPECT_NE(overlay(), nullptr);
        ASSERT_TRUE(waitFor([&] { return !orderScreenOrders.empty() || ui::AlertView::visibleAlert(); }))
            << service->log();
        if (c.opens) {
            EXPECT_EQ(orderScreenOrders.at(0), order) << "the order screen shares the order";
            EXPECT_EQ(nav->viewControllers().size(), 2u);
            EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
            ASSERT_EQ(order->numberOfRecipients(), 1u);
            EXPECT_EQ(order->recipientAtIndex(0)["id"].string(), "c1");
        } else {
            EXPECT_TRUE(orderScreenOrders.empty());
            EXPECT_EQ(nav->viewControllers().size(), 1u);
            EXPECT_EQ(alertTitle(), "We're Sorry");
            EXPECT_EQ(alertMessage(), "We were unable to process your request. Please try again.");
        }
        driver.advance(ContactsScreen::kLoadingHideDelay);
        driver.advance(PCLoadingView::kFadeDuration);
        EXPECT_EQ(overlay(), nullptr);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

// The overlay goes 0.85 s after an "ok" billing reply whatever follows. With
// a router, its step takes the overlay down sooner; here none is left to
// open the order screen or to take the overlay down.
TEST_F(PostcardContactsScreen, TheOverlayGoesAfterAnOkBillingReplyEvenWithNothingToOpen)
{
    openAndRead();
    tapRow(0);
    router.reset();
    ASSERT_EQ(PCRouteManager::sharedManager(), nullptr);
    ASSERT_TRUE(driver.tap(screen->continueButton()));
    ASSERT_TRUE(waitFor([&] { return !order->billingInfo().isNull(); })) << service->log();
    driver.advance(ContactsScreen::kLoadingHideDelay - 0.05);
    ASSERT_NE(overlay(), nullptr);
    driver.advance(0.05 + PCLoadingView::kFadeDuration);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
}

// A list hears the billing failure of its own order only, not another's.
TEST_F(PostcardContactsScreen, OnlyItsOwnOrdersBillingFailureAlerts)
{
    openAndRead();
    auto otherOrder = PCOrderManager::init();
    int failures = 0;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        PCOrderManagerDidFailRetrievingBillingInfoNotification, nullptr, [&](const auto&) { ++failures; });
    service->enqueueFault("/billing/info", "reset");
    otherOrder->retrieveAccountOrderInformation();
    ASSERT_TRUE(waitFor([&] { return failures == 1; })) << service->log();
    EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr) << alertTitle();

    tapRow(0);
    service->enqueueFault("/billing/info", "reset");
    ASSERT_TRUE(driver.tap(screen->continueButton()));
    ASSERT_TRUE(waitFor([&] { return failures == 2; })) << service->log();
    EXPECT_EQ(alertTitle(), "We're Sorry");
}

// Broken replies to the two reads this screen makes take its error path;
// nothing chosen is lost and the next try goes through.
TEST_F(PostcardContactsScreen, BadRepliesTakeTheErrorPathAndTheNextTryGoesOn)
{
    const std::pair<const char*, PostcardFakeService::Reply> replies[] = {
        {"malformed JSON", postcard_test::scriptedReply(R"({"result": "ok", )")},
        {"500 with HTML",
         postcard_test::scriptedReply("<html><body>Internal Server Error</body></html>", "", 500, "text/html")},
        {"a reset", postcard_test::scriptedReply("", "reset")},
        {"a closed connection", postcard_test::scriptedReply("", "close")},
        {"silence", postcard_test::scriptedReply("", "hold")},
    };
    // Silence ends in the request's time-out, kept short here; it runs on the
    // driver's clock, which only the waits for a failure move.
    testing_support::writeSettingsFile(service->settingsText() + std::string(kPostcardRequestTimeoutSetting) +
                                       " = 1\n");
    const auto waitForFailure = [&](const std::function<bool()>& failed) {
        return testing_support::waitInRealTime(driver, failed, 60);
    };
    config->setRecipients(fnd::Value::array({hostRecipient("Ann Host")}));
    for (const char* path : {"/addressbook/read", "/billing/info"}) {
        for (const auto& [what, reply] : replies) {
            SCOPED_TRACE(std::string(path) + ", " + what);
            orderScreenOrders.clear();
            service->enqueue(path, reply);
            if (std::string(path) == "/addressbook/read") {
                open();
                ASSERT_TRUE(waitForFailure([&] { return screen->shouldShowError(); })) << service->log();
                settle();
                EXPECT_TRUE(errorShown());
                EXPECT_EQ(names(), std::vector<std::string>{"Ann Host"});
                EXPECT_EQ(selection(), std::vector<bool>{true});
                ASSERT_TRUE(driver.tapTitle("Try Again"));
                ASSERT_TRUE(waitFor([&] { return screen->contactsManager().hasRetrievedAddressBookContacts(); }))
                    << service->log();
                settle();
                EXPECT_FALSE(errorShown());
                EXPECT_EQ(rows(), 3);
                EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
                continue;
            }
            order = PCOrderManager::init();
            openAndRead();
            tapRow(2);
            ASSERT_TRUE(driver.tap(screen->continueButton()));
            ASSERT_TRUE(waitForFailure([&] { return ui::AlertView::visibleAlert() != nullptr; })) << service->log();
            EXPECT_EQ(alertTitle(), "We're Sorry");
            EXPECT_EQ(nav->viewControllers().size(), 1u);
            EXPECT_EQ(selection(), (std::vector<bool>{true, false, true}));
            ui::AlertView::dismissAllWithoutCallbacks();
            driver.advance(ContactsScreen::kLoadingHideDelay);
            EXPECT_EQ(overlay(), nullptr);

            ASSERT_TRUE(driver.tap(screen->continueButton()));
            ASSERT_TRUE(waitFor([&] { return !orderScreenOrders.empty(); })) << service->log();
            EXPECT_EQ(order->numberOfRecipients(), 2u);
            EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
        }
    }
}

// The router reaches the list through the registry: with the asking
// screen's order, or a new one when that screen had none.
TEST_F(PostcardContactsScreen, TheRegisteredMakerBuildsTheListForTheOrderItIsGiven)
{
    ContactsScreen::registerScreen();
    for (const bool withOrder : {true, false}) {
        SCOPED_TRACE(withOrder ? "an order" : "no order");
        auto made = std::dynamic_pointer_cast<ContactsScreen>(
            PCScreenRegistry::make(PCScreenRegistry::kContactsViewController, {withOrder ? order : nullptr, {}}));
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->orderManager(), nullptr);
        EXPECT_EQ(made->orderManager() == order, withOrder);
        EXPECT_EQ(made->title(), "Recipients");
        EXPECT_EQ(made->view()->frame().size, (ui::Size{320, 416}));
        EXPECT_NE(made->tableView(), nullptr);
    }
    PCScreenRegistry::registerMaker(PCScreenRegistry::kContactsViewController, {});
}

}  // namespace
