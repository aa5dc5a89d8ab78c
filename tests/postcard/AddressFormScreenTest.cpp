// The address form as it looks and moves: its frame by type, its rows, the
// full form's arrival, the country on the phone and in the pad's popover,
// the table over the keyboard, its logged appearances and its overlay.

#include "AddressFormTestSupport.h"

#include "postcard/views/PCLoadingView.h"

#include "support/LogCapture.h"

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/PopoverController.h"
#include "uikit/Screen.h"

#include "graphics/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using postcard_test::Form;

class AddressFormScreen : public postcard_test::AddressFormTest {
protected:
    // The form at its own size at the foot of the screen, as the phone shows
    // it (as the window's screen it would be stretched to the window).
    void showFormAtItsOwnSize(int type)
    {
        host = std::make_shared<ui::ViewController>();
        driver.setRootViewController(host);
        form = Form::initWithType(type);
        form->setDelegate(recorder);
        ui::View& formView = *form->view();
        formView.setFrame(ui::Rect(0, ui::Screen::mainScreen().bounds().height() - formView.bounds().height(),
                                   formView.bounds().width(), formView.bounds().height()));
        host->view()->addSubview(form->view());
        settle();
    }
    // The title and the placeholders of the rows on screen, top to bottom.
    std::vector<std::string> placeholders() const
    {
        std::vector<std::string> titles;
        for (int row = 0; row < form->tableView()->numberOfRowsInSection(0); ++row) {
            auto cell = form->tableView()->cellForRowAtIndexPath({0, row});
            auto* field = cell ? dynamic_cast<PCTextField*>(cell->viewWithTag(Form::kTextFieldTag)) : nullptr;
            titles.push_back(field ? field->placeholder() : "?");
        }
        return titles;
    }

    std::shared_ptr<ui::ViewController> host;
};

TEST_F(AddressFormScreen, EachTypeHasItsFrameBarsAndButton)
{
    struct Case {
        int type;
        ui::Float rootHeight;
        ui::Rect table;
        ui::Float headerHeight;
        const char* buttonTitle;
        const char* title;
        bool ownBar;  // else "Save" on the form's own navigation item
    };
    const Case cases[] = {
        {0, 416, {0, 0, 320, 356}, 125, "Create Account", "", false},
        {1, 460, {0, 44, 320, 356}, 6, "Add Recipient", "", true},
        {2, 416, {0, 0, 320, 356}, 6, "Update Recipient", "Update Recipient", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        showFormAtItsOwnSize(c.type);
        EXPECT_EQ(form->view()->bounds().size, ui::Size(320, c.rootHeight));
        EXPECT_EQ(form->tableView()->frame(), c.table);
        EXPECT_EQ(form->tableView()->tableHeaderView()->frame().height(), c.headerHeight);
        EXPECT_EQ(form->title(), c.title);
        auto* button = driver.findByTitle(c.buttonTitle);
        ASSERT_TRUE(button);
        EXPECT_EQ(driver.centerOf(*button).y, ui::Screen::mainScreen().bounds().height() - 29);
        EXPECT_TRUE(driver.findByTitle("Touch here for non-US locations"));
        EXPECT_EQ(form->view()->viewWithTag(Form::kInternationalButtonTag) != nullptr, true);

        auto* bar = dynamic_cast<ui::NavigationBar*>(form->view()->viewWithTag(Form::kNavigationBarTag));
        EXPECT_EQ(bar != nullptr, c.ownBar);
        if (bar) {
            ASSERT_TRUE(bar->topItem());
            EXPECT_TRUE(bar->topItem()->leftBarButtonItem());
            EXPECT_TRUE(bar->topItem()->rightBarButtonItem());
            EXPECT_FALSE(form->navigationItem().rightBarButtonItem());
        } else {
            ASSERT_TRUE(form->navigationItem().rightBarButtonItem());
            EXPECT_EQ(form->navigationItem().rightBarButtonItem()->title(), "Save");
        }
        auto* accountNote = dynamic_cast<ui::Label*>(
            driver.findByTitle("Looks like you need to create an account. Don't worry, it'll be really quick. Just "
                               "fill out the form below and you're good to go!"));
        EXPECT_EQ(accountNote != nullptr, c.type == 0);
        if (accountNote) {
            // The note is read whole, on several lines, not cut short on one.
            const ui::Rect drawn = accountNote->textRectForBounds(accountNote->bounds(), 0);
            EXPECT_GT(drawn.height(), 2 * accountNote->font().lineHeight());
        }
    }
}

TEST_F(AddressFormScreen, TheRowsOfTheShortAndTheFullForm)
{
    const auto rowHeights = [&] {
        std::vector<ui::Float> heights;
        for (int row = 0; row < form->tableView()->numberOfRowsInSection(0); ++row)
            heights.push_back(form->tableView()->rectForRowAtIndexPath({0, row}).height());
        return heights;
    };
    const auto returnKeys = [&] {
        std::vector<ui::ReturnKeyType> keys;
        for (int row = 0; row < form->tableView()->numberOfRowsInSection(0); ++row) {
            auto cell = form->tableView()->cellForRowAtIndexPath({0, row});
            keys.push_back(dynamic_cast<PCTextField*>(cell->viewWithTag(Form::kTextFieldTag))->returnKeyType());
        }
        return keys;
    };
    using Key = ui::ReturnKeyType;
    EXPECT_EQ(placeholders(), (std::vector<std::string>{"Name", "Street", "Postal Code"}));
    EXPECT_EQ(rowHeights(), (std::vector<ui::Float>{51, 47, 51}));
    EXPECT_EQ(returnKeys(), (std::vector<Key>{Key::Next, Key::Next, Key::Done}));
    EXPECT_EQ(form->textFieldForField(Form::kPostalCode)->keyboardType(), ui::KeyboardType::NumbersAndPunctuation);
    EXPECT_EQ(form->textFieldForField(Form::kStreet)->keyboardType(), ui::KeyboardType::Default);
    EXPECT_TRUE(form->textFieldForField(Form::kName)->rightView()) << "the address book, for a new recipient";

    enter(Form::kPostalCode, "62701");
    toFullForm();
    EXPECT_EQ(placeholders(), (std::vector<std::string>{"Name", "Street", "City", "State", "Postal Code", "Country"}));
    EXPECT_EQ(rowHeights(), (std::vector<ui::Float>{51, 47, 47, 47, 47, 51}));
    EXPECT_EQ(returnKeys(), (std::vector<Key>{Key::Next, Key::Next, Key::Next, Key::Next, Key::Next, Key::Done}));
    EXPECT_EQ(form->textFieldForField(Form::kPostalCode)->text(), "62701");

    showForm(2);
    EXPECT_FALSE(form->textFieldForField(Form::kName)->rightView()) << "no address book for a change";
}

// The new rows come in by themselves (the table is not reloaded), the
// non-US button goes, and a footer by type takes its place.
TEST_F(AddressFormScreen, TheFullFormAddsItsRowsAndItsFooterByType)
{
    struct Case {
        int type;
        ui::Float footerHeight;
        bool deliveryNote;
    };
    for (const Case c : {Case{0, 11, false}, Case{1, 30, true}, Case{2, 30, true}}) {
        SCOPED_TRACE(c.type);
        showForm(c.type);
        testing_support::LogCapture log;
        toFullForm();
        EXPECT_EQ(log.count("the table reloads"), 0u) << log.text();
        EXPECT_EQ(form->tableView()->numberOfRowsInSection(0), 6);
        EXPECT_EQ(form->view()->viewWithTag(Form::kInternationalButtonTag), nullptr);
        EXPECT_EQ(form->tableView()->tableFooterView()->frame().height(), c.footerHeight);
        EXPECT_EQ(form->warningLabel() != nullptr, c.deliveryNote);
        if (form->warningLabel()) {
            EXPECT_EQ(form->warningLabel()->text(), "Delivery outside the USA can take 2-3 weeks.");
        }
    }
}

TEST_F(AddressFormScreen, TheCountryIsTypedOffThePadAndChosenInAPopoverOnIt)
{
    struct Case {
        const char* what;
        ui::UserInterfaceIdiom idiom;
        bool countries;
        bool edited;
        bool pickerAsKeyboard;
    };
    const Case cases[] = {
        {"phone with countries", ui::UserInterfaceIdiom::Phone, true, true, true},
        {"pad", ui::UserInterfaceIdiom::Pad, true, false, false},
        {"phone without countries", ui::UserInterfaceIdiom::Phone, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(c.idiom);
        if (!c.countries)
            session.reset();  // no session, no country list
        showForm(1);
        toFullForm();
        PCTextField* country = form->textFieldForField(Form::kCountry);
        ASSERT_TRUE(country);
        EXPECT_EQ(country->becomeFirstResponder(), c.edited);
        EXPECT_EQ(country->inputView().get(), c.pickerAsKeyboard ? &form->pickerView() : nullptr);
        EXPECT_EQ(country->shouldPreventMenu(), c.countries);
        EXPECT_EQ(form->countryPopoverController() != nullptr, !c.edited);
        EXPECT_EQ(country->text(), c.countries ? "United States" : "") << "the first country is offered";
        country->resignFirstResponder();
        driver.setRootViewController(nullptr);
        form = nullptr;
        settle();
    }
}

TEST_F(AddressFormScreen, OnThePadThePopoverPointsAtTheCountryAndClosesOnATurnATouchOutsideOrTheFormsEnd)
{
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
    showForm(1);
    toFullForm();
    PCTextField* name = form->textFieldForField(Form::kName);
    ASSERT_TRUE(name->becomeFirstResponder());
    ASSERT_FALSE(form->textFieldForField(Form::kCountry)->becomeFirstResponder());
    settle();
    EXPECT_FALSE(name->isFirstResponder()) << "every field resigns";
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());

    auto popover = form->countryPopoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    auto* navigation = dynamic_cast<ui::NavigationController*>(popover->contentViewController().get());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController()->title(), "Select a Country");
    EXPECT_EQ(navigation->topViewController()->view().get(), &form->pickerView());
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 216));
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionDown);
    // At the start of the country's text on the last row.
    const ui::Rect lastRow =
        form->tableView()->convertRectToView(form->tableView()->rectForRowAtIndexPath({0, 5}), nullptr);
    const ui::Float textWidth = gfx::sizeWithFont("United States", gfx::Font::systemFont(16)).width;
    EXPECT_EQ(
        popover->anchorRect(),
        ui::Rect(form->view()->convertPointToView({22, 0}, nullptr).x, lastRow.minY(), textWidth, lastRow.height()));

    form->pickerViewDidSelectRow(form->pickerView(), 2, 0);
    EXPECT_EQ(form->parameters()[Form::kCountry], "Japan");
    EXPECT_EQ(form->textFieldForField(Form::kCountry)->text(), "Japan");
    EXPECT_EQ(form->warningLabel()->text(), "7-12 days");

    form->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight, 0.3);
    settle();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(form->countryPopoverController());

    ASSERT_FALSE(form->textFieldForField(Form::kCountry)->becomeFirstResponder());
    popover = form->countryPopoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    driver.tap(ui::Point{1000, 10});
    settle();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(form->countryPopoverController()) << "forgotten when a touch closed it";

    ASSERT_FALSE(form->textFieldForField(Form::kCountry)->becomeFirstResponder());
    popover = form->countryPopoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    driver.setRootViewController(nullptr);
    form = nullptr;
    settle();
    EXPECT_FALSE(popover->isPopoverVisible()) << "no popover outlives its form";
}

// The table ends at the keyboard's top while it is up, above the bottom bar
// when it is down; the edited row comes to the table's middle.
TEST_F(AddressFormScreen, TheTableEndsAtTheKeyboardAndTheEditedRowComesToTheMiddle)
{
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        showFormAtItsOwnSize(type);
        toFullForm();
        const ui::Float bar = type == 1 ? 44 : 0;
        const auto keyboardTop = [&](const ui::Rect& keyboard) {
            return form->view()->convertRectFromView(keyboard, nullptr).minY();
        };
        ui::TableView& table = *form->tableView();
        const auto middleOffset = [&](int row) {
            const ui::Float middle = table.rectForRowAtIndexPath({0, row}).midY() - table.bounds().height() / 2;
            return std::clamp<ui::Float>(middle, 0, table.contentSize().height - table.bounds().height());
        };

        ASSERT_TRUE(form->textFieldForField(Form::kPostalCode)->becomeFirstResponder());
        settle();
        EXPECT_TRUE(form->keyboardIsShown());
        EXPECT_EQ(table.frame().height(), keyboardTop(ui::Keyboard::shared().shownFrame()) - bar);
        ASSERT_GT(middleOffset(4), 0) << "the table is short enough to scroll";
        EXPECT_EQ(table.contentOffset().y, middleOffset(4));

        // Another field while the keyboard is up comes to the middle too.
        ASSERT_TRUE(form->textFieldForField(Form::kCountry)->becomeFirstResponder());
        settle();
        EXPECT_EQ(table.contentOffset().y, middleOffset(5));

        form->textFieldForField(Form::kCountry)->resignFirstResponder();
        settle();
        EXPECT_FALSE(form->keyboardIsShown());
        EXPECT_EQ(table.frame().height(), keyboardTop(ui::Keyboard::shared().hiddenFrame()) - 60 - bar);
        EXPECT_EQ(table.frame().maxY(), form->view()->bounds().height() - 60) << "ends on the bottom bar";
    }
}

TEST_F(AddressFormScreen, AppearingLogsTheRecipientFormsOnly)
{
    for (const int type : {0, 1, 2})
        showForm(type);
    ASSERT_TRUE(waitFor([&] {
        return eventsNamed("VIEW_recipient_add").size() + eventsNamed("VIEW_recipient_edit").size() >= 3;
    })) << service->log();
    EXPECT_EQ(eventsNamed("VIEW_recipient_add").size(), 2u) << "the one set up and type 1";
    EXPECT_EQ(eventsNamed("VIEW_recipient_edit").size(), 1u);
}

// A new account goes on to the next screen at once; a recipient's overlay
// stays until the recipient list has saved it (a new recipient's bar above
// it).
TEST_F(AddressFormScreen, AVerifiedAddressTakesTheOverlayDownAtOnceOnlyForANewAccount)
{
    for (const int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        recorder->finishes.clear();
        showForm(type);
        enter(Form::kName, "Ann");
        enter(Form::kStreet, "1 Main St");
        enter(Form::kPostalCode, "62701");
        form->_actionButtonTouched();
        ASSERT_TRUE(form->loadingView());
        if (type == 1) {
            EXPECT_EQ(form->view()->subviews().back()->tag(), Form::kNavigationBarTag) << "Cancel stays in reach";
        }
        ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
        EXPECT_TRUE(recorder->finishes[0].verified);
        EXPECT_EQ(form->loadingView() != nullptr, type != 0);
        form->hideLoadingView();
        EXPECT_FALSE(form->loadingView());
    }
}

}  // namespace
