#include "postcard/views/PCCreditCardView.h"

#include "postcard/service/PCDataUtilities.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/Device.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Date.h"
#include "foundation/DateFormatter.h"
#include "foundation/StringFormat.h"

#include "graphics/Image.h"

#include <algorithm>

namespace {

std::string fieldText(const std::shared_ptr<PCOrderTextField>& field) { return field ? field->text() : std::string(); }

}  // namespace

int PCCreditCardView::currentCalendarField(const char* pattern)
{
    return std::atoi(fnd::DateFormatter(pattern).stringFromDate(fnd::Date::now()).c_str());
}

std::shared_ptr<PCCreditCardView> PCCreditCardView::initWithOrigin(ui::Point origin,
                                                                   std::weak_ptr<PCCreditCardViewDataSource> dataSource,
                                                                   std::weak_ptr<PCCreditCardViewDelegate> delegate)
{
    auto view = std::make_shared<PCCreditCardView>(origin, std::move(dataSource), std::move(delegate));
    view->_setupInitialState();
    return view;
}

PCCreditCardView::PCCreditCardView(ui::Point origin, std::weak_ptr<PCCreditCardViewDataSource> dataSource,
                                   std::weak_ptr<PCCreditCardViewDelegate> delegate)
    : ui::View(ui::Rect(origin.x, origin.y, kWidth, 0)), dataSource_(std::move(dataSource)),
      delegate_(std::move(delegate))
{
    setBackgroundColor(ui::Color::clear());
    for (int month = 1; month <= 12; ++month)
        expiryMonths_.push_back(fnd::format("%02d", month));
    // A card is offered from this year on: a past year can only be refused,
    // and a fixed list would run out while cards are still issued.
    const int year = currentCalendarField("yyyy");
    for (int i = 0; i < kNumberOfExpiryYears; ++i)
        expiryYears_.push_back(std::to_string(year + i));
}

PCCreditCardView::~PCCreditCardView()
{
    // A shown popover keeps itself alive; its picker asks this view for rows.
    if (expiryPopoverController_) {
        expiryPopoverController_->setDelegate({});
        expiryPopoverController_->dismissPopoverAnimated(false);
    }
}

std::string PCCreditCardView::withoutDashes(std::string text)
{
    std::erase(text, '-');
    return text;
}

// ---- faces and states

void PCCreditCardView::_setupInitialState()
{
    auto source = dataSource_.lock();
    if (source && source->respondsToNumberOfCredits() && source->respondsToShowCreditsOnly()) {
        if (source->usedNumberOfCreditsInCreditCardView(*this) > 0)
            addCreditsFace();
        if (source->showCreditsOnlyInCreditCardView(*this)) {
            _transitionToState(StateCreditsOnly, false);
            return;
        }
    }
    const bool saved = source && source->creditCardViewCanShowSavedCard(*this);
    _transitionToState(saved ? StateSavedCard : StateNewCard, false);
}

void PCCreditCardView::addCreditsFace()
{
    ui::View& face = creditView();
    face.setFrame(ui::Rect(0, 0, face.frame().width(), face.frame().height()));
    if (!face.superview())
        addSubview(creditView_);
}

ui::Size PCCreditCardView::sizeForState(int state)
{
    switch (state) {
    case StateNewCard: return {inputView().frame().width(), inputView().frame().height() + creditsHeight()};
    case StateSavedCard: return {savedView().frame().width(), savedView().frame().height() + creditsHeight()};
    case StateCreditsOnly: return creditView_ ? creditView_->frame().size : ui::Size{0, 0};
    default: return {0, 0};
    }
}

void PCCreditCardView::_transitionToState(int state, bool animated)
{
    setUserInteractionEnabled(false);
    std::shared_ptr<ui::View> incoming;
    std::shared_ptr<ui::View> outgoing;
    if (state == StateCreditsOnly) {
        creditView().setFrame(ui::Rect(0, 0, kWidth, kCreditsOnlyHeight));
    } else if (state == StateSavedCard) {
        savedView();
        incoming = savedView_;
        outgoing = inputView_;
    } else {
        inputView();
        incoming = inputView_;
        outgoing = savedView_;
    }
    const double duration = animated ? kTransitionDuration : 0;
    auto keep = weakSelf<PCCreditCardView>().lock();
    if (auto d = delegate_.lock())
        d->creditCardViewWillTransitionToState(*this, state, float(duration));

    const ui::Float top = creditsHeight();
    if (incoming) {
        incoming->setAlpha(0);
        incoming->setFrame(ui::Rect(0, top, incoming->frame().width(), incoming->frame().height()));
        if (!incoming->superview())
            addSubview(incoming);
    }
    const ui::Float height = (incoming ? incoming->frame().height() : 0) + top;
    auto weak = weakSelf<PCCreditCardView>();
    auto change = [this, incoming, outgoing, height] {
        if (incoming)
            incoming->setAlpha(1);
        if (outgoing)
            outgoing->setAlpha(0);
        setFrame(ui::Rect(frame().minX(), frame().minY(), kWidth, height));
    };
    auto finish = [weak, state, outgoing](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        self->state_ = state;
        self->setUserInteractionEnabled(true);
        if (outgoing && outgoing->superview() == self.get())
            outgoing->removeFromSuperview();
    };
    if (animated) {
        ui::View::animate(duration, change, finish);
    } else {
        change();
        finish(true);
    }
}

ui::View& PCCreditCardView::savedView()
{
    if (savedView_)
        return *savedView_;
    savedView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 60));
    savedView_->setBackgroundColor(ui::Color::clear());
    std::string text = "Your card on file will be charged.";
    if (auto source = dataSource_.lock())
        if (auto digits = source->stringForSavedCardInCreditCardView(*this))
            text = fnd::format("Your card ending in %@ will be charged.", *digits);
    savedView_->addSubview(ui::makeLabel(ui::Rect(0, 0, kWidth, 21), text, ui::Font::systemFont(14),
                                         PCViewUtilities::textColor(), ui::TextAlignment::Center));
    savedView_->addSubview(
        makeStateButton(ui::Rect(105, 27, 110, 23), kChangeCardButtonImage, "Use another card", StateNewCard));
    return *savedView_;
}

ui::View& PCCreditCardView::creditView()
{
    if (creditView_)
        return *creditView_;
    creditView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 37));
    creditView_->setBackgroundColor(ui::Color::clear());
    const ui::Rect inner(8, 8, 304, 29);
    // Stretched by its middle point only: from 3/7 across and 14/29 down.
    if (auto background = gfx::Image::named(kCreditsBackgroundImage)) {
        const auto size = background->size();
        background = background->stretchableImageWithLeftCapWidth(int(size.width * 3 / 7), int(size.height * 14 / 29));
        auto image = ui::makeImageView(inner, background);
        image->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        creditView_->addSubview(image);
    }
    int displayed = 0;
    int used = 0;
    if (auto source = dataSource_.lock()) {
        displayed = source->displayedNumberOfCreditsInCreditCardView(*this);
        used = source->usedNumberOfCreditsInCreditCardView(*this);
    }
    const std::string text =
        fnd::format("You have %i credit%@ total and %i will be used.", displayed, displayed == 1 ? "" : "s", used);
    auto label = ui::makeLabel(inner, text, ui::Font::systemFont(14), ui::Color::white(), ui::TextAlignment::Center);
    label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    creditView_->addSubview(label);
    return *creditView_;
}

std::shared_ptr<ui::Button> PCCreditCardView::makeStateButton(const ui::Rect& frame, const char* imageName,
                                                              const char* label, int state)
{
    auto button = ui::makeImageButton(frame, imageName);
    button->setAccessibilityLabel(label);
    button->addAction(
        [weak = weakSelf<PCCreditCardView>(), state](ui::Control*, const ui::Event*) {
            if (auto self = weak.lock())
                self->_transitionToState(state, true);
        },
        ui::ControlEventTouchUpInside);
    return button;
}

// ---- what was entered

fnd::Value PCCreditCardView::creditCardInformation() const
{
    if (state_ != StateNewCard)
        return {};
    return fnd::Value::dictionary({
        {"ccnum", withoutDashes(fieldText(numberTextField_))},
        {"cvv", fieldText(cvvTextField_)},
        {"expiry", selectedMonth_.value_or("") + selectedYear_.value_or("")},
        {"zip", fieldText(postalTextField_)},
    });
}

std::vector<std::string> PCCreditCardView::creditCardValidationErrors() const
{
    std::vector<std::string> errors;
    if (state_ != StateNewCard)
        return errors;
    if (fieldText(numberTextField_).empty())
        errors.push_back("You must enter a credit card.");
    const size_t cvvLength = fieldText(cvvTextField_).size();
    if (cvvLength == 0)
        errors.push_back("You must enter a cvv.");
    else if (cvvLength < 3)
        errors.push_back("Your cvv must be at least 3 digits.");
    if (!selectedMonth_)
        errors.push_back("You must enter an expiration date.");
    if (fieldText(postalTextField_).empty())
        errors.push_back("You must enter a zip.");
    if (selectedMonth_ && selectedYear_) {
        const int chosen = (2000 + std::atoi(selectedYear_->c_str())) * 12 + std::atoi(selectedMonth_->c_str());
        const int current = currentCalendarField("yyyy") * 12 + currentCalendarField("MM");
        if (chosen < current)
            errors.push_back("That expiration date is in the past.");
    }
    return errors;
}

void PCCreditCardView::_validateCreditCard(const std::string& number)
{
    const bool valid = PCOrderUtilities::isValidCreditCard(withoutDashes(number));
    auto mark = ui::makeImageView(ui::Rect(0, 0, 22, 22), valid ? kValidCardImage : kInvalidCardImage);
    mark->setAccessibilityLabel(valid ? "Valid card number" : "Invalid card number");
    numberTextField_->setRightView(mark);
}

void PCCreditCardView::forceResignFirstResponder()
{
    for (ui::TextField* field : fieldsInOrder())
        field->resignFirstResponder();
}

void PCCreditCardView::hidePopoverIfVisible()
{
    if (!expiryPopoverController_)
        return;
    auto popover = std::move(expiryPopoverController_);
    popover->dismissPopoverAnimated(true);
}
