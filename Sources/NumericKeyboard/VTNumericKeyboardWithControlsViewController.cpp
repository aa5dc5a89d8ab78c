#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "NumericKeyboard/NumericalKeyboardWithFields.h"

#include "DeviceInfo/DeviceInfo.h"

#include "foundation/StringFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

using Keypad = VTNumericKeyboardWithControlsViewController;

constexpr char kCursor = '|';
constexpr double kCursorBlinkSeconds = 0.5;
constexpr double kSlideSeconds = 0.5;
const ui::Size kKeySize{45, 41};
constexpr int kGridGap = 5;
// The platform code of the device that edits larger images, and the sides.
constexpr int kLargeImageDevice = 9;
constexpr int kLargeImageSide = 3072;
constexpr int kImageSide = 2048;
// OK needs both values above this.
constexpr int kSmallestSide = 9;

std::string fieldText(const ui::Button& field) { return field.titleForState(ui::ControlStateNormal); }
void setFieldText(ui::Button& field, const std::string& text) { field.setTitle(text, ui::ControlStateNormal); }

std::string withoutCursor(std::string text)
{
    std::erase(text, kCursor);
    return text;
}

// The number in a field's text, 0 for none.
long long numberIn(const std::string& digits)
{
    long long value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// A field's value; none while it is empty.
std::optional<long long> valueOf(const ui::Button& field)
{
    const std::string digits = withoutCursor(fieldText(field));
    if (digits.empty())
        return std::nullopt;
    return numberIn(digits);
}

std::string wholeNumber(gfx::Float value) { return fnd::format("%.0f", double(value)); }
std::string sizeText(ui::Size size) { return fnd::format("%.0fx%.0f", double(size.width), double(size.height)); }

// A value of 0 or less leaves the field empty.
void setValue(ui::Button& field, long long value) { setFieldText(field, value > 0 ? fnd::format("%lld", value) : ""); }

}  // namespace

Keypad::VTNumericKeyboardWithControlsViewController(int numericKeyboardType)
    : ViewController(std::string(kInterfaceName)), numericKeyboardType_(numericKeyboardType)
{
    registerNumericalKeyboardWithFields();
}

Keypad::~VTNumericKeyboardWithControlsViewController()
{
    if (cursorTimer_)
        cursorTimer_->invalidate();
}

int Keypad::get_max_image_size() { return DeviceInfo::platform() == kLargeImageDevice ? kLargeImageSide : kImageSide; }

std::shared_ptr<ui::Button> Keypad::key(int number) const
{
    const auto found = keys_.find(number);
    return found == keys_.end() ? nullptr : found->second;
}

// ---- building

void Keypad::viewDidLoad()
{
    ViewController::viewDidLoad();
    const ui::ViewRef panel = m_toolbar(), backdrop = m_background();
    if (numericKeyboardType_ == kResizeType) {
        // The resize tool shows the panel alone, at the bottom of its screen,
        // centred in whatever width its owner gives the view.
        ui::Rect frame = view()->frame();
        frame.size.height = panel->frame().size.height;
        view()->setFrame(frame);
        ui::Rect panelFrame = panel->frame();
        panelFrame.origin.y = 0;
        panel->setFrame(panelFrame);
        panel->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
        LockResolutionButton_->setHidden(false);
        labelBeforePreviousResolution_->setText("Current image size is");
        cancelButton_->setHidden(true);
    }

    KeyboardArrayControl_->setVerticalOffsetOfTheGrid(0);
    KeyboardArrayControl_->setWidthOfTheViewCorrection(0);
    KeyboardArrayControl_->setHeightOfTheViewCorrection(0);
    KeyboardArrayControl_->setHorisontalGap(kGridGap);
    KeyboardArrayControl_->setVerticalGap(kGridGap);
    KeyboardArrayControl_->setFillColumsFirst(false);
    KeyboardArrayControl_->setBackgroundColor(ui::Color::clear());

    setCurrentResolutionToControls();
    buildKeys();
    setStateForTheKeyboard();
    cursorTimer_ = fnd::Timer::scheduled(kCursorBlinkSeconds, true, weakSelf<Keypad>(),
                                         [](Keypad& keypad) { keypad.timerBlinkCursorFired(); });
    theNewWidth_->setSelected(true);
    setStateForTheKeyboard();
    backdrop->setAlpha(0);
    becomeFirstResponder();

    if (numericKeyboardType_ == kCropSizeType) {
        // Slides up from one panel-height below while the backdrop darkens.
        ui::Point place = panel->center();
        if (const auto owner = delegate())
            place.x = owner->panelCentreXForKeyboard(*this).value_or(place.x);
        panel->setCenter(ui::Point{place.x, place.y + panel->bounds().height()});
        beginSlide("");
        backdrop->setAlpha(1);
        panel->setCenter(place);
        ui::View::commitAnimations();
    }
}

void Keypad::beginSlide(const std::string& name)
{
    ui::View::beginAnimations(name);
    ui::View::setAnimationDuration(kSlideSeconds);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
}

void Keypad::buildKeys()
{
    std::vector<ui::ViewRef> keys;
    for (int number = 1; number <= kBackspaceKey; ++number) {
        const std::string image =
            number == kBackspaceKey ? "backspace.png" : fnd::format("%db.png", number == kZeroKey ? 0 : number);
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(ui::Rect({0, 0}, kKeySize));
        button->setImage(gfx::Image::named(image));
        button->addTarget(this, &Keypad::virtualKeyboardKeyTouched, ui::ControlEventTouchUpInside);
        keys_[number] = button;
        keys.push_back(button);
    }
    KeyboardArrayControl_->setViews(std::move(keys));
    KeyboardArrayControl_->layoutIfNeeded();
}

// ---- fields

ui::Button* Keypad::activeField() const
{
    if (theNewWidth_->isSelected())
        return theNewWidth_.get();
    if (theNewHeight_->isSelected())
        return theNewHeight_.get();
    return nullptr;
}

ui::Button* Keypad::otherField(const ui::Button* field) const
{
    return field == theNewWidth_.get() ? theNewHeight_.get() : theNewWidth_.get();
}

ui::Size Keypad::currentSize()
{
    const auto owner = delegate();
    return owner ? owner->getSizeOfConstraintForKeyboard(*this) : ui::Size{};
}

ui::Size Keypad::getSizeInFields() const
{
    return {gfx::Float(valueOf(*theNewWidth_).value_or(-1)), gfx::Float(valueOf(*theNewHeight_).value_or(-1))};
}

void Keypad::setCurrentResolutionToControls()
{
    const ui::Size current = currentSize();
    if (current.width > 0)
        setFieldText(*theNewWidth_, wholeNumber(current.width));
    if (current.height > 0)
        setFieldText(*theNewHeight_, wholeNumber(current.height));
    labelPreviousResolution_->setText(sizeText(current));
    updateStateForOkCancelButtons();
}

void Keypad::setSizeInTheFields(ui::Size size)
{
    setFieldText(*theNewWidth_, wholeNumber(size.width));
    setFieldText(*theNewHeight_, wholeNumber(size.height));
    labelPreviousResolution_->setText(sizeText(size));
    setStateForTheKeyboard();
    updateStateForOkCancelButtons();
}

void Keypad::loadSettings()
{
    setCurrentResolutionToControls();
    activate(theNewWidth_.get());
}

void Keypad::activate(ui::Button* field)
{
    ui::Button* other = otherField(field);
    field->setSelected(true);
    other->setSelected(false);
    setFieldText(*other, withoutCursor(fieldText(*other)));
    caret_ = std::string::npos;
    setStateForTheKeyboard();
}

size_t Keypad::caretIn(const std::string& digits) const { return std::min(caret_, digits.size()); }

void Keypad::moveCaret(size_t position)
{
    ui::Button* field = activeField();
    if (!field)
        return;
    const std::string digits = withoutCursor(fieldText(*field));
    caret_ = std::min(position, digits.size());
    // The caret shows at once in its new place.
    setFieldText(*field, digits.substr(0, caret_) + kCursor + digits.substr(caret_));
}

// A field touched takes the keyboard back from wherever it went meanwhile.
void Keypad::onNewWidthPressed(ui::Control* /*sender*/)
{
    activate(theNewWidth_.get());
    becomeFirstResponder();
}
void Keypad::onNewHeightPressed(ui::Control* /*sender*/)
{
    activate(theNewHeight_.get());
    becomeFirstResponder();
}

void Keypad::timerBlinkCursorFired()
{
    ui::Button* field = activeField();
    if (!field)
        return;
    const std::string text = fieldText(*field), digits = withoutCursor(text);
    const size_t caret = caretIn(digits);
    setFieldText(*field,
                 text.find(kCursor) != std::string::npos ? digits
                                                         : digits.substr(0, caret) + kCursor + digits.substr(caret));
}

// ---- keys

void Keypad::virtualKeyboardKeyTouched(ui::Control* pressedKey)
{
    const auto pressed =
        std::find_if(keys_.begin(), keys_.end(), [pressedKey](const auto& k) { return k.second.get() == pressedKey; });
    ui::Button* field = activeField();
    if (pressed == keys_.end() || !field)
        return;
    const std::string typed = withoutCursor(fieldText(*field));
    const size_t caret = caretIn(typed);
    const long long maximum = get_max_image_size();

    if (pressed->first == kBackspaceKey) {
        if (caret == 0)
            return;
        setFieldText(*field, typed.substr(0, caret - 1) + typed.substr(caret));
        caret_ = caret - 1;
    } else {
        const int digit = pressed->first == kZeroKey ? 0 : pressed->first;
        // No leading zero.
        if (digit == 0 && caret == 0)
            return;
        const std::string longer = typed.substr(0, caret) + char('0' + digit) + typed.substr(caret);
        if (numberIn(typed) >= maximum || numberIn(longer) > maximum) {
            setValue(*field, maximum);
            caret_ = std::string::npos;
        } else {
            setFieldText(*field, longer);
            caret_ = caret + 1;
        }
    }
    if (isLocked())
        followLock(*field, valueOf(*field).value_or(0));
    setStateForTheKeyboard();
    updateStateForOkCancelButtons();
}

void Keypad::followLock(const ui::Button& field, long long value)
{
    const ui::Size current = currentSize();
    // A size without height (or width) has no proportions to keep.
    if (!(current.width > 0 && current.height > 0))
        return;
    const float ratio = current.width / current.height;
    const int maximum = get_max_image_size();
    if (&field == theNewWidth_.get()) {
        const float height = float(value) / ratio;
        if (height > float(maximum)) {
            setValue(*theNewHeight_, maximum);
            setValue(*theNewWidth_, static_cast<long long>(ratio * float(maximum)));
        } else {
            setValue(*theNewHeight_, static_cast<long long>(height));
        }
    } else {
        const float width = ratio * float(value);
        if (width > float(maximum)) {
            setValue(*theNewWidth_, maximum);
            setValue(*theNewHeight_, static_cast<long long>(float(maximum) / ratio));
        } else {
            setValue(*theNewWidth_, static_cast<long long>(width));
        }
    }
}

// ---- the hardware keyboard

bool Keypad::pressKey(int number)
{
    const std::shared_ptr<ui::Button> pressed = key(number);
    if (!pressed || !pressed->isEnabled())
        return false;
    virtualKeyboardKeyTouched(pressed.get());
    return true;
}

void Keypad::insertText(const std::string& text)
{
    // Anything but digits is not a size: it is dropped, not passed on.
    for (const char c : text)
        if (c >= '0' && c <= '9')
            pressKey(c == '0' ? kZeroKey : c - '0');
}

bool Keypad::deleteAfterCaret()
{
    ui::Button* field = activeField();
    if (!field)
        return false;
    const std::string typed = withoutCursor(fieldText(*field));
    const size_t caret = caretIn(typed);
    // The character after the caret is the one before it, one place on.
    if (caret == typed.size())
        return true;
    caret_ = caret + 1;
    pressKey(kBackspaceKey);
    return true;
}

bool Keypad::keyDown(const ui::KeyPress& key)
{
    if (key.key == "Backspace")
        return pressKey(kBackspaceKey);
    if (key.key == "Delete")
        return deleteAfterCaret();
    if (ui::Button* field = activeField()) {
        const size_t caret = caretIn(withoutCursor(fieldText(*field)));
        if (key.key == "Left") {
            moveCaret(caret == 0 ? 0 : caret - 1);
            return true;
        }
        if (key.key == "Right") {
            moveCaret(caret + 1);
            return true;
        }
        if (key.key == "Home" || key.key == "Up") {
            moveCaret(0);
            return true;
        }
        if (key.key == "End" || key.key == "Down") {
            moveCaret(std::string::npos);
            return true;
        }
    }
    if (key.key == "Return") {
        if (okButton_->isEnabled())
            onOkPressed(okButton_.get());
        return true;
    }
    if (key.key == "Tab") {
        activate(activeField() == theNewWidth_.get() ? theNewHeight_.get() : theNewWidth_.get());
        return true;
    }
    if (key.key == "Escape") {
        onCancelPressed(cancelButton_.get());
        return true;
    }
    return ViewController::keyDown(key);
}

void Keypad::onLockResolutionPressed(ui::Control* /*sender*/)
{
    LockResolutionButton_->setSelected(!LockResolutionButton_->isSelected());
    setFieldText(*theNewWidth_, withoutCursor(fieldText(*theNewWidth_)));
    setFieldText(*theNewHeight_, withoutCursor(fieldText(*theNewHeight_)));
    if (ui::Button* field = activeField(); field && isLocked())
        followLock(*field, valueOf(*field).value_or(0));
    setStateForTheKeyboard();
    // The lock may have changed the other value, and with it whether OK applies.
    updateStateForOkCancelButtons();
}

void Keypad::setStateForTheKeyboard()
{
    const ui::Button* field = activeField();
    bool digits = false, backspace = false;
    if (field) {
        const std::string typed = withoutCursor(fieldText(*field));
        const long long value = numberIn(typed);
        const int maximum = get_max_image_size();
        digits = value < maximum;
        const ui::Size current = currentSize();
        if (digits && isLocked() && current.width > 0 && current.height > 0) {
            const float ratio = current.width / current.height;
            const float other = field == theNewWidth_.get() ? float(value) / ratio : ratio * float(value);
            digits = std::floor(other) < float(maximum);
        }
        backspace = !typed.empty();
    }
    for (auto& [number, button] : keys_)
        button->setEnabled(number == kBackspaceKey ? backspace : digits);
}

void Keypad::updateStateForOkCancelButtons()
{
    const ui::Size typed = getSizeInFields();
    const ui::Size current = currentSize();
    const bool unchanged = typed.width == std::round(current.width) && typed.height == std::round(current.height);
    okButton_->setEnabled(typed.width > kSmallestSide && typed.height > kSmallestSide && !unchanged);
}

// ---- OK, Cancel and hiding

void Keypad::onOkPressed(ui::Control* /*sender*/)
{
    if (auto owner = delegate())
        owner->okPressedWithKeyboard(*this);
}

void Keypad::onCancelPressed(ui::Control* /*sender*/)
{
    if (auto owner = delegate())
        owner->cancelPressedWithKeyboard(*this);
}

void Keypad::hideKeyboardAnimated()
{
    if (isFirstResponder())
        resignFirstResponder();
    const ui::ViewRef panel = m_toolbar(), backdrop = m_background();
    beginSlide(std::string(kHidingAnimation));
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&Keypad::hideDidStop);
    if (backdrop)
        backdrop->setAlpha(0);
    if (panel)
        panel->setCenter(ui::Point{panel->center().x, panel->center().y + panel->bounds().height()});
    ui::View::commitAnimations();
}

void Keypad::hideDidStop(const std::string& animationID, bool /*finished*/, void* /*context*/)
{
    if (animationID != kHidingAnimation)
        return;
    if (auto owner = delegate())
        owner->didHideKeyboard(*this);
}
