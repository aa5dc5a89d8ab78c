#include "support/ScreenTest.h"

#include "postcard/views/PCCreditCardView.h"

#include "uikit/Device.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"

#include "foundation/Date.h"

#include <gtest/gtest.h>

namespace {

// 15 June 2026, 12:00 UTC: the middle of a month in every time zone.
constexpr double kMidJune2026 = 1781524800;

struct Answers {
    bool credits = false;  // answers both counts and credits-only
    bool creditsOnly = false;
    int used = 0;
    int displayed = 0;
    bool savedCard = false;
    std::optional<std::string> savedDigits = std::nullopt;
    std::optional<std::string> zip = std::nullopt;
};

class ScriptedSource : public PCCreditCardViewDataSource {
public:
    explicit ScriptedSource(Answers a) : answers(std::move(a)) {}
    std::optional<std::string> stringForZipCodeInCreditCardView(PCCreditCardView&) override { return answers.zip; }
    bool creditCardViewCanShowSavedCard(PCCreditCardView&) override { return answers.savedCard; }
    std::optional<std::string> stringForSavedCardInCreditCardView(PCCreditCardView&) override
    {
        return answers.savedDigits;
    }
    bool respondsToShowCreditsOnly() const override { return answers.credits; }
    bool showCreditsOnlyInCreditCardView(PCCreditCardView&) override { return answers.creditsOnly; }
    bool respondsToNumberOfCredits() const override { return answers.credits; }
    int usedNumberOfCreditsInCreditCardView(PCCreditCardView&) override { return answers.used; }
    int displayedNumberOfCreditsInCreditCardView(PCCreditCardView&) override { return answers.displayed; }
    Answers answers;
};

// Each announced change of face, with the state the view was still in.
class RecordingDelegate : public PCCreditCardViewDelegate {
public:
    struct Call {
        int state;
        float duration;
        int stateBefore;
    };
    void creditCardViewWillTransitionToState(PCCreditCardView& view, int state, float duration) override
    {
        calls.push_back({state, duration, view.state()});
    }
    std::vector<Call> calls;
};

class PostcardCardForm : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        fnd::Date::setNowForTesting([] { return fnd::Date::fromTimeIntervalSince1970(kMidJune2026); });
    }
    void TearDown() override
    {
        fnd::Date::setNowForTesting({});
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
    }

    std::shared_ptr<PCCreditCardView> place(Answers answers = {})
    {
        source = std::make_shared<ScriptedSource>(std::move(answers));
        auto controller = show(std::make_shared<ui::ViewController>());
        form = PCCreditCardView::initWithOrigin({100, 80}, source, delegate);
        controller->view()->addSubview(form);
        settle();
        return form;
    }

    void typeEach(const std::string& characters)
    {
        for (char c : characters)
            driver.type(std::string(1, c));
    }

    std::string mark() const
    {
        const auto& view = form->numberTextField()->rightView();
        return view ? view->accessibilityLabel() : "none";
    }

    // A picture button, by its accessibility label, then lets the change of face end.
    void tapLabelled(const std::string& label)
    {
        ui::View* button = driver.findByAccessibilityLabel(label);
        ASSERT_TRUE(button) << label;
        driver.tap(button);
        settle();
    }

    void tapSegment(int segment)
    {
        ui::SegmentedControl& control = *form->navigationControl();
        const ui::Rect r = control.convertRectToView(control.rectForSegment(segment), nullptr);
        driver.tap(ui::Point(r.midX(), r.midY()));
    }

    // As a turn of the wheels by the user.
    void pickExpiry(int monthRow, int yearRow)
    {
        ui::PickerView& picker = *form->pickerView();
        picker.selectRow(monthRow, 0, false);
        picker.selectRow(yearRow, 1, false);
        form->pickerViewDidSelectRow(picker, yearRow, 1);
    }

    std::shared_ptr<ScriptedSource> source;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<PCCreditCardView> form;
};

TEST_F(PostcardCardForm, TheNumberIsGroupedAsTypedAndMarkedByTheLuhnCheck)
{
    place();
    ui::TextField& number = *form->numberTextField();
    ASSERT_TRUE(driver.tap(&number));
    typeEach("371449635398431");
    EXPECT_EQ(number.text(), "3714-496353-98431");
    EXPECT_TRUE(form->cvvTextField()->isFirstResponder()) << "a whole number moves on to the security code";
    EXPECT_EQ(mark(), "Valid card number");

    ASSERT_TRUE(driver.tap(&number));
    driver.type("2");
    EXPECT_EQ(number.text(), "3714-496353-98431") << "a sixteenth digit is cut";
    driver.pressKey(ui::KeyPress{"Backspace"});
    EXPECT_EQ(number.text(), "3714-496353-9843");
    EXPECT_EQ(mark(), "none");
    driver.type("2");
    EXPECT_EQ(number.text(), "3714-496353-98432");
    EXPECT_EQ(mark(), "Invalid card number");

    // The grouping follows the text as it stood before each change.
    number.setText("");
    ASSERT_TRUE(driver.tap(&number));
    driver.type("34123456789");
    EXPECT_EQ(number.text(), "3412-3456-789") << "grouped as sixteen digits: the field held no 34 yet";
    driver.type("0");
    EXPECT_EQ(number.text(), "3412-345678-90") << "the next digit regroups it four, six, five";

    number.setText("");
    ASSERT_TRUE(driver.tap(&number));
    typeEach("4111111111111111");
    EXPECT_EQ(number.text(), "4111-1111-1111-1111");
    EXPECT_EQ(mark(), "Valid card number");

    ui::TextField& cvv = *form->cvvTextField();
    ASSERT_TRUE(cvv.isFirstResponder());
    typeEach("12345");
    EXPECT_EQ(cvv.text(), "1234") << "the security code refuses a fifth character";
}

TEST_F(PostcardCardForm, ValidationMessagesComeInTheirOrder)
{
    struct Case {
        const char* number;
        const char* cvv;
        int monthRow;  // -1: never chosen; -2: the field opened, the picker untouched
        int yearRow;
        const char* zip;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"",
         "",
         -1,
         0,
         "",
         {"You must enter a credit card.", "You must enter a cvv.", "You must enter an expiration date.",
          "You must enter a zip."}},
        {"4111-1111-1111-1111", "12", 5, 0, "94110", {"Your cvv must be at least 3 digits."}},
        {"4111-1111-1111-1111", "123", 5, 0, "94110", {}},  // this month still counts
        {"4111-1111-1111-1111", "123", 4, 0, "94110", {"That expiration date is in the past."}},
        {"4111-1111-1111-1111", "123", -2, 0, "", {"You must enter a zip."}},  // opens on this month
        {"4111-1111-1111-1111", "1234", 0, 1, "94110", {}},
        {"4111-1111-1111-1111", "123", 11, 18, "94110", {}},
    };
    for (const Case& c : cases) {
        place();
        form->numberTextField()->setText(c.number);
        form->cvvTextField()->setText(c.cvv);
        form->postalTextField()->setText(c.zip);
        if (c.monthRow == -2)
            form->textFieldShouldBeginEditing(*form->expiryTextField());
        else if (c.monthRow >= 0)
            pickExpiry(c.monthRow, c.yearRow);
        EXPECT_EQ(form->creditCardValidationErrors(), c.expected) << c.number << " / " << c.cvv << " / " << c.monthRow;
    }
}

TEST_F(PostcardCardForm, TheExpiryOffersNineteenYearsFromThisOne)
{
    place();
    const auto& years = form->expiryYears();
    ASSERT_EQ(years.size(), 19u);
    EXPECT_EQ(years.front(), "2026");
    EXPECT_EQ(years.back(), "2044");
    EXPECT_EQ(form->pickerView()->numberOfRowsInComponent(0), 12);
    EXPECT_EQ(form->pickerViewTitleForRow(*form->pickerView(), 0, 0), "01");

    EXPECT_TRUE(form->expiryTextField()->shouldPreventMenu());
    // Opening the field without touching the picker shows this month.
    form->textFieldShouldBeginEditing(*form->expiryTextField());
    EXPECT_EQ(form->expiryTextField()->text(), "06/26");
    pickExpiry(2, 18);
    EXPECT_EQ(form->expiryTextField()->text(), "03/44");

    form->numberTextField()->setText("4111-1111-1111-1111");
    form->cvvTextField()->setText("123");
    form->postalTextField()->setText("94110");
    EXPECT_EQ(
        form->creditCardInformation(),
        fnd::Value::dictionary({{"ccnum", "4111111111111111"}, {"cvv", "123"}, {"expiry", "0344"}, {"zip", "94110"}}));

    // The field shows the picker's choice only: typed text would send another date.
    form->expiryTextField()->setText("03/44");
    EXPECT_FALSE(form->textFieldShouldChangeCharactersInRange(*form->expiryTextField(), {0, 5}, "12/99"));
}

TEST_F(PostcardCardForm, TheExpiryOpensOnTheCurrentMonthAndAnEarlierOneIsRefused)
{
    struct Case {
        const char* day;
        double noonUTC;
        const char* shown;  // the field's text once opened
        int monthRow;
        const char* firstYear;
        const char* monthBefore;  // the month before, as the picker offers it ("" when it offers none)
    };
    const Case cases[] = {
        {"14 December 2026", 1797249600, "12/26", 11, "2026", "11/26"},
        {"31 December 2026", 1798718400, "12/26", 11, "2026", "11/26"},
        {"1 January 2027", 1798804800, "01/27", 0, "2027", ""},
        {"29 February 2028", 1835438400, "02/28", 1, "2028", "01/28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        fnd::Date::setNowForTesting([t = c.noonUTC] { return fnd::Date::fromTimeIntervalSince1970(t); });
        place();
        form->numberTextField()->setText("4111-1111-1111-1111");
        form->cvvTextField()->setText("123");
        form->postalTextField()->setText("94110");
        form->textFieldShouldBeginEditing(*form->expiryTextField());
        EXPECT_EQ(form->expiryTextField()->text(), c.shown);
        EXPECT_EQ(form->expiryYears().front(), c.firstYear);
        EXPECT_EQ(form->pickerView()->selectedRowInComponent(0), c.monthRow) << "the wheels show the same month";
        EXPECT_EQ(form->pickerView()->selectedRowInComponent(1), 0);
        EXPECT_TRUE(form->creditCardValidationErrors().empty()) << "confirming the first value sends a valid card";
        if (c.monthRow > 0) {
            pickExpiry(c.monthRow - 1, 0);
            EXPECT_EQ(form->expiryTextField()->text(), c.monthBefore);
            EXPECT_EQ(form->creditCardValidationErrors(),
                      std::vector<std::string>{"That expiration date is in the past."});
        }
    }
}

TEST_F(PostcardCardForm, TheFirstFaceFollowsTheDataSource)
{
    struct Case {
        Answers answers;
        int state;
        bool creditsShown;
        ui::Size size;
    };
    const std::vector<Case> cases = {
        {{.credits = true, .creditsOnly = true, .used = 2, .displayed = 2}, 3, true, {320, 45}},
        {{.credits = true, .used = 1, .displayed = 5}, 1, true, {320, 134 + 37}},
        {{.credits = true, .used = 0, .displayed = 5, .savedCard = true}, 2, false, {320, 60}},
        {{.used = 3, .displayed = 5, .savedCard = true}, 2, false, {320, 60}},  // counts not answered
        {{.savedCard = false}, 1, false, {320, 134}},
    };
    for (const Case& c : cases) {
        delegate->calls.clear();
        place(c.answers);
        EXPECT_EQ(form->state(), c.state);
        EXPECT_EQ(form->frame().size, c.size) << c.state;
        EXPECT_EQ(form->sizeForState(c.state), c.size);
        EXPECT_EQ(form->creditView().superview() == form.get(), c.creditsShown) << c.state;
        ASSERT_EQ(delegate->calls.size(), 1u);
        EXPECT_EQ(delegate->calls[0].state, c.state);
        EXPECT_EQ(delegate->calls[0].duration, 0) << "the first face comes without animation";
    }
    EXPECT_EQ(form->sizeForState(7), ui::Size(0, 0));
}

TEST_F(PostcardCardForm, SwitchingBetweenTheSavedCardAndANewOne)
{
    place({.savedCard = true, .savedDigits = "4242"});
    ASSERT_EQ(form->state(), PCCreditCardView::StateSavedCard);
    EXPECT_TRUE(viewTitled("Your card ending in 4242 will be charged."));
    EXPECT_TRUE(form->creditCardInformation().isNull());
    EXPECT_TRUE(form->creditCardValidationErrors().empty());

    delegate->calls.clear();
    tapLabelled("Use another card");
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].state, 1);
    EXPECT_FLOAT_EQ(delegate->calls[0].duration, 0.3f);
    EXPECT_EQ(delegate->calls[0].stateBefore, 2) << "heard before the change";
    EXPECT_EQ(form->state(), PCCreditCardView::StateNewCard);
    EXPECT_EQ(form->frame(), ui::Rect(100, 80, 320, 165)) << "the form with its saved-card button";
    EXPECT_EQ(form->savedView().superview(), nullptr) << "the saved face leaves";
    EXPECT_EQ(form->sizeForState(1), ui::Size(320, 165));
    EXPECT_EQ(form->creditCardValidationErrors().size(), 4u);

    tapLabelled("Use saved card");
    EXPECT_EQ(form->state(), PCCreditCardView::StateSavedCard);
    EXPECT_EQ(form->inputView().superview(), nullptr);

    place({.savedCard = true});
    EXPECT_TRUE(viewTitled("Your card on file will be charged."));
}

TEST_F(PostcardCardForm, TheCreditsNoticeCountsCredits)
{
    place({.credits = true, .used = 1, .displayed = 1});
    EXPECT_TRUE(viewTitled("You have 1 credit total and 1 will be used."));
    place({.credits = true, .used = 1, .displayed = 5});
    EXPECT_TRUE(viewTitled("You have 5 credits total and 1 will be used."));
}

TEST_F(PostcardCardForm, TheKeyboardBarMovesBetweenTheFieldsInOrder)
{
    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
    place({.zip = "94110"});
    EXPECT_EQ(form->postalTextField()->text(), "94110") << "preset by the data source";
    ui::SegmentedControl& control = *form->navigationControl();
    ASSERT_TRUE(driver.tap(form->numberTextField()));
    EXPECT_FALSE(control.isEnabledForSegmentAtIndex(0)) << "nothing before the number";
    EXPECT_TRUE(control.isEnabledForSegmentAtIndex(1));
    tapSegment(1);
    EXPECT_TRUE(form->cvvTextField()->isFirstResponder());
    tapSegment(1);
    ASSERT_TRUE(form->expiryTextField()->isFirstResponder()) << "off the pad the expiry field is edited";
    EXPECT_EQ(form->pickerView()->superview(), &driver.window()) << "the picker stands in for the keyboard";
    EXPECT_EQ(form->expiryTextField()->text(), "06/26");
    tapSegment(1);
    EXPECT_TRUE(form->postalTextField()->isFirstResponder());
    EXPECT_FALSE(control.isEnabledForSegmentAtIndex(1)) << "nothing after the postal code";
    tapSegment(0);
    EXPECT_TRUE(form->expiryTextField()->isFirstResponder());
    EXPECT_TRUE(driver.tapTitle("Done"));
    EXPECT_FALSE(form->expiryTextField()->isFirstResponder());
    EXPECT_EQ(form->pickerView()->superview(), nullptr);
}

TEST_F(PostcardCardForm, OnThePadTheExpiryIsChosenInAPopover)
{
    place();
    ASSERT_TRUE(driver.tap(form->numberTextField()));
    ASSERT_TRUE(driver.tap(form->expiryTextField()));
    EXPECT_FALSE(form->expiryTextField()->isFirstResponder()) << "the field itself is not edited";
    EXPECT_FALSE(form->numberTextField()->isFirstResponder()) << "the keyboard went away";
    const auto popover = form->expiryPopoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    auto* navigation = dynamic_cast<ui::NavigationController*>(popover->contentViewController().get());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController()->title(), "Expiry Date");
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 216));
    EXPECT_EQ(form->expiryTextField()->text(), "06/26");
    EXPECT_EQ(form->pickerView()->selectedRowInComponent(0), 5) << "the wheel in the popover shows June";

    form->hidePopoverIfVisible();
    settle();
    EXPECT_FALSE(form->expiryPopoverController());
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(PostcardCardForm, WithTheExpiryPopoverOpenOneTapOnAnotherFieldEditsItAndTheTypingLandsThere)
{
    struct Case {
        const char* name;
        PCOrderTextField* (PCCreditCardView::*field)() const;
        std::string typed, shown;
    };
    const Case cases[] = {
        {"card number", &PCCreditCardView::numberTextField, "41111", "4111-1"},
        {"security code", &PCCreditCardView::cvvTextField, "123", "123"},
        {"postal code", &PCCreditCardView::postalTextField, "94110", "94110"},
    };
    place();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PCOrderTextField& field = *(form.get()->*c.field)();
        ASSERT_TRUE(driver.tap(form->expiryTextField()));
        settle();
        ASSERT_TRUE(form->expiryPopoverController() && form->expiryPopoverController()->isPopoverVisible());

        ASSERT_TRUE(driver.tap(&field));
        EXPECT_TRUE(field.isFirstResponder()) << "the first tap edits the field";
        settle();
        EXPECT_FALSE(form->expiryPopoverController()) << "and closes the popover";
        typeEach(c.typed);
        EXPECT_EQ(field.text(), c.shown);
    }
}

TEST_F(PostcardCardForm, TheKeyboardBarCoversNothingOfTheCard)
{
    // The form in a card over a dimmed window, as the order screen shows it on the pad.
    source = std::make_shared<ScriptedSource>(Answers{});
    auto controller = show(std::make_shared<ui::ViewController>());
    auto card = std::make_shared<ui::View>(ui::Rect(242, 74, 540, 620));
    controller->view()->addSubview(card);
    form = PCCreditCardView::initWithOrigin({110, 40}, source, delegate);
    card->addSubview(form);
    settle();
    const std::vector<ui::TextField*> fields = {form->numberTextField(), form->cvvTextField(), form->postalTextField()};
    for (ui::TextField* editing : fields) {
        SCOPED_TRACE(editing->accessibilityLabel());
        ASSERT_TRUE(driver.tap(editing));
        ASSERT_TRUE(editing->isFirstResponder());
        const ui::View& bar = *editing->inputAccessoryView();
        ASSERT_TRUE(bar.superview());
        const ui::Rect barArea = bar.convertRectToView(bar.bounds(), nullptr);
        EXPECT_EQ(barArea.minY(), card->frame().maxY()) << "under the card's foot";
        EXPECT_EQ(barArea.width(), card->frame().width());
        EXPECT_LE(barArea.maxY(), driver.window().bounds().maxY());
        for (ui::TextField* field :
             {form->numberTextField(), form->cvvTextField(), form->expiryTextField(), form->postalTextField()}) {
            const ui::Rect overlap = barArea.intersection(field->convertRectToView(field->bounds(), nullptr));
            EXPECT_TRUE(overlap.isNull() || overlap.isEmpty()) << field->accessibilityLabel();
        }
    }
}

}  // namespace
