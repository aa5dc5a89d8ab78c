// The new-card form: its fields, the keyboard bar, the grouping of the card
// number as it is typed, and the expiry picker.
#include "postcard/views/PCCreditCardView.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/BarButtonItem.h"
#include "uikit/Device.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewBuilders.h"

#include "foundation/StringFormat.h"

#include <algorithm>

namespace {

constexpr size_t kAmexLength = 17;  // 15 digits grouped 4-6-5
constexpr size_t kCardLength = 19;  // 16 digits grouped 4-4-4-4

bool onPad() { return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

// The digits of `digits` with a dash before each given position the text reaches past.
std::string grouped(std::string digits, std::initializer_list<size_t> dashes)
{
    for (size_t at : dashes)
        if (digits.size() > at)
            digits.insert(at, 1, '-');  // GCC 12 mistakes the C-string form for an overlapping copy
    return digits;
}

}  // namespace

std::shared_ptr<PCOrderTextField> PCCreditCardView::makeField(const ui::Rect& frame, const std::string& placeholder)
{
    auto field = PCOrderTextField::initWithFrame(frame, weakSelf<ui::TextFieldDelegate>());
    field->setPlaceholder(placeholder);
    field->setAccessibilityLabel(placeholder);
    field->setInputAccessoryView(keyboardBar_);
    return field;
}

ui::View& PCCreditCardView::inputView()
{
    if (inputView_)
        return *inputView_;
    auto source = dataSource_.lock();
    const bool savedCard = source && source->creditCardViewCanShowSavedCard(*this);
    inputView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, savedCard ? kFormHeightWithSavedCard : kFormHeight));
    inputView_->setBackgroundColor(ui::Color::clear());

    // Behind everything: a tap on the background puts the keyboard away.
    auto background = std::make_shared<ui::Button>(inputView_->bounds());
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    background->addTarget(this, &PCCreditCardView::forceResignFirstResponder, ui::ControlEventTouchUpInside);
    inputView_->addSubview(background);

    buildKeyboardBar();
    numberTextField_ = makeField(ui::Rect(8, 8, 217, 37), "credit card number");
    cvvTextField_ = makeField(ui::Rect(233, 8, 79, 37), "cvv");
    expiryTextField_ = makeField(ui::Rect(8, 53, 148, 37), "expiration (mm/yy)");
    postalTextField_ = makeField(ui::Rect(164, 53, 148, 37), "postal code");
    numberTextField_->setKeyboardType(ui::KeyboardType::NumberPad);
    numberTextField_->setClearButtonMode(ui::TextFieldViewMode::Never);
    numberTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    cvvTextField_->setKeyboardType(ui::KeyboardType::NumberPad);
    postalTextField_->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
    postalTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    expiryTextField_->setShouldPreventMenu(true);
    if (source)
        if (auto zip = source->stringForZipCodeInCreditCardView(*this))
            postalTextField_->setText(*zip);

    pickerView_ = std::make_shared<ui::PickerView>(ui::Rect(0, 0, kWidth, 216));
    pickerView_->setDataSource(weakSelf<ui::PickerViewDataSource>());
    pickerView_->setDelegate(weakSelf<ui::PickerViewDelegate>());
    pickerView_->setShowsSelectionIndicator(true);
    if (!onPad())
        expiryTextField_->setInputView(pickerView_);
    for (const auto& field : {numberTextField_, cvvTextField_, expiryTextField_, postalTextField_})
        inputView_->addSubview(field);

    auto notice =
        ui::makeLabel(ui::Rect(78, 94, 164, 30), "We accept all major credit cards. (you only need to do this once)",
                      ui::Font::systemFont(11), ui::Color::gray(0.53f), ui::TextAlignment::Center);
    notice->setNumberOfLines(2);
    inputView_->addSubview(notice);

    if (savedCard)
        inputView_->addSubview(
            makeStateButton(ui::Rect(105, 131, 110, 23), kSavedCardButtonImage, "Use saved card", StateSavedCard));
    return *inputView_;
}

void PCCreditCardView::buildKeyboardBar()
{
    auto made = PCViewUtilities::keyboardBar(
        ui::BarButtonItem::make(this, &PCCreditCardView::forceResignFirstResponder, ui::BarButtonSystemItem::Done));
    keyboardBar_ = std::move(made.bar);
    navigationControl_ = std::move(made.previousNext);
    navigationControl_->addAction(
        [weak = weakSelf<PCCreditCardView>()](ui::Control* control, const ui::Event*) {
            auto self = weak.lock();
            auto* segments = dynamic_cast<ui::SegmentedControl*>(control);
            if (self && segments)
                self->moveFocus(segments->selectedSegmentIndex() == 0 ? -1 : 1);
        },
        ui::ControlEventValueChanged);
}

std::vector<ui::TextField*> PCCreditCardView::fieldsInOrder() const
{
    if (!numberTextField_)
        return {};
    return {numberTextField_.get(), cvvTextField_.get(), expiryTextField_.get(), postalTextField_.get()};
}

void PCCreditCardView::moveFocus(int step)
{
    const auto fields = fieldsInOrder();
    const auto current = std::find_if(fields.begin(), fields.end(), [](auto* f) { return f->isFirstResponder(); });
    if (current == fields.end())
        return;
    const auto index = (current - fields.begin()) + step;
    if (index >= 0 && index < std::ssize(fields))
        fields[size_t(index)]->becomeFirstResponder();
}

// ---- typing

bool PCCreditCardView::textFieldShouldBeginEditing(ui::TextField& field)
{
    if (&field != expiryTextField_.get()) {
        // A tap on another field while the expiry popover is open reaches
        // that field (a passthrough view) and closes the popover here.
        hidePopoverIfVisible();
        return true;
    }
    beginExpiry();
    if (!onPad())
        return true;
    showExpiryPopover();
    return false;
}

void PCCreditCardView::textFieldDidBeginEditing(ui::TextField& field)
{
    navigationControl_->setEnabled(&field != numberTextField_.get(), 0);
    navigationControl_->setEnabled(&field != postalTextField_.get(), 1);
}

bool PCCreditCardView::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                              const std::string& replacement)
{
    if (&field == numberTextField_.get()) {
        changeNumber(field, range, replacement);
        return false;
    }
    if (&field == cvvTextField_.get())
        return ui::text_input::replaced(field.text(), range, replacement).size() <= 4;
    // The expiry shows the picker's choice, which is what is sent: a typed
    // text would show one date and send another.
    return &field != expiryTextField_.get();
}

void PCCreditCardView::changeNumber(ui::TextField& field, ui::TextRange range, const std::string& replacement)
{
    const std::string before = field.text();
    const std::string digits = withoutDashes(ui::text_input::replaced(before, range, replacement));
    // American Express numbers are told by their first two digits as they
    // stood before this change, so the grouping switches on the third digit.
    const bool amex = before.starts_with("34") || before.starts_with("37");
    const size_t length = amex ? kAmexLength : kCardLength;
    std::string text = amex ? grouped(digits, {4, 11}) : grouped(digits, {4, 9, 14});
    const bool completed = text.size() == length;
    if (text.size() > length)
        text.resize(length);
    field.setText(text);
    if (text.size() < length) {
        field.setRightView(nullptr);
    } else if (completed) {
        cvvTextField_->becomeFirstResponder();
        _validateCreditCard(text);
    }
}

bool PCCreditCardView::textFieldShouldReturn(ui::TextField& field)
{
    if (&field == postalTextField_.get())
        field.resignFirstResponder();
    return true;
}

// ---- expiry

void PCCreditCardView::beginExpiry()
{
    // The picker opens on this month: a user who only confirms it sends a
    // card that is still valid, never one that ran out in January.
    if (!selectedMonth_ || !selectedYear_) {
        const int monthRow = std::clamp(currentCalendarField("MM"), 1, 12) - 1;
        const auto thisYear =
            std::find(expiryYears_.begin(), expiryYears_.end(), std::to_string(currentCalendarField("yyyy")));
        const int yearRow = thisYear == expiryYears_.end() ? 0 : int(thisYear - expiryYears_.begin());
        pickerView_->selectRow(monthRow, 0, false);
        pickerView_->selectRow(yearRow, 1, false);
        selectedMonth_ = expiryMonths_[size_t(monthRow)];
        selectedYear_ = expiryYears_[size_t(yearRow)].substr(2);
    }
    showExpiry();
}

void PCCreditCardView::showExpiry()
{
    expiryTextField_->setText(fnd::format("%@/%@", *selectedMonth_, *selectedYear_));
}

void PCCreditCardView::showExpiryPopover()
{
    forceResignFirstResponder();
    hidePopoverIfVisible();
    auto content = std::make_shared<ui::ViewController>();
    content->setTitle("Expiry Date");
    content->setView(pickerView_);
    auto navigation = std::make_shared<ui::NavigationController>(content);
    expiryPopoverController_ = std::make_shared<ui::PopoverController>(navigation);
    expiryPopoverController_->setDelegate(weakSelf<ui::PopoverControllerDelegate>());
    // The other fields take the tap that moves to them: the first tap edits
    // one, instead of only closing the popover and leaving the typing nowhere.
    expiryPopoverController_->setPassthroughViews({numberTextField_, cvvTextField_, postalTextField_});
    expiryPopoverController_->setPopoverContentSize(pickerView_->frame().size, false);
    expiryPopoverController_->presentPopoverFromRect(expiryTextField_->frame(), expiryTextField_->superview(),
                                                     ui::PopoverArrowDirectionAny, true);
}

void PCCreditCardView::popoverControllerDidDismissPopover(ui::PopoverController& /*popover*/)
{
    expiryPopoverController_.reset();
}

int PCCreditCardView::numberOfComponentsInPickerView(ui::PickerView& /*picker*/) { return 2; }

int PCCreditCardView::pickerViewNumberOfRowsInComponent(ui::PickerView& /*picker*/, int component)
{
    return int(component == 0 ? expiryMonths_.size() : expiryYears_.size());
}

std::string PCCreditCardView::pickerViewTitleForRow(ui::PickerView& /*picker*/, int row, int component)
{
    const auto& rows = component == 0 ? expiryMonths_ : expiryYears_;
    return row >= 0 && row < int(rows.size()) ? rows[size_t(row)] : std::string();
}

void PCCreditCardView::pickerViewDidSelectRow(ui::PickerView& picker, int /*row*/, int /*component*/)
{
    const int month = std::max(0, picker.selectedRowInComponent(0));
    const int year = std::max(0, picker.selectedRowInComponent(1));
    selectedMonth_ = expiryMonths_[size_t(month)];
    selectedYear_ = expiryYears_[size_t(year)].substr(2);
    showExpiry();
}
