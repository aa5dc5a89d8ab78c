#include "uikit/SearchBar.h"

namespace ui {

namespace {

constexpr Float kSearchBarMargin = 6;
constexpr Float kSearchBarCancelWidth = 70;

}  // namespace

std::shared_ptr<SearchBar> SearchBar::create(const Rect& frame)
{
    auto bar = std::make_shared<SearchBar>(frame);
    bar->connectControls();
    return bar;
}

SearchBar::SearchBar(const Rect& frame)
    : View(frame), field_(std::make_shared<TextField>()), cancelButton_(Button::buttonWithType(ButtonType::RoundedRect))
{
    setBackgroundColor(Color::gray(0.75f));
    setAutoresizingMask(FlexibleWidth);
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setAutocorrectionType(TextAutocorrectionType::No);
    cancelButton_->setTitle("Cancel");
    cancelButton_->setAlpha(0);
    addSubview(field_);
    addSubview(cancelButton_);
    placeControls();
}

void SearchBar::connectControls()
{
    auto weak = weakSelf<SearchBar>();
    field_->addAction(
        [weak](Control*, const Event*) {
            auto self = weak.lock();
            if (auto delegate = self ? self->delegate() : nullptr)
                delegate->searchBarTextDidBeginEditing(*self);
        },
        ControlEventEditingDidBegin);
    field_->addAction(
        [weak](Control*, const Event*) {
            auto self = weak.lock();
            if (auto delegate = self ? self->delegate() : nullptr)
                delegate->searchBarTextDidChange(*self, self->text());
        },
        ControlEventEditingChanged);
    cancelButton_->addAction(
        [weak](Control*, const Event*) {
            auto self = weak.lock();
            if (auto delegate = self ? self->delegate() : nullptr)
                delegate->searchBarCancelButtonClicked(*self);
        },
        ControlEventTouchUpInside);
}

void SearchBar::setShowsCancelButton(bool show, bool animated)
{
    if (show == showsCancelButton_)
        return;
    showsCancelButton_ = show;
    auto weak = weakSelf<SearchBar>();
    View::animate(animated ? kCancelButtonAnimationDuration : 0, [weak] {
        if (auto self = weak.lock())
            self->placeControls();
    });
}

void SearchBar::layoutSubviews()
{
    View::layoutSubviews();
    placeControls();
}

void SearchBar::placeControls()
{
    const Rect bounds = this->bounds();
    const Float cancelSpace = showsCancelButton_ ? kSearchBarCancelWidth + kSearchBarMargin : 0;
    const Float fieldHeight = std::min<Float>(31, bounds.size.height - 2 * kSearchBarMargin);
    const Float top = (bounds.size.height - fieldHeight) / 2;
    field_->setFrame(Rect(kSearchBarMargin, top, bounds.size.width - 2 * kSearchBarMargin - cancelSpace, fieldHeight));
    cancelButton_->setFrame(
        Rect(bounds.size.width - kSearchBarMargin - (showsCancelButton_ ? kSearchBarCancelWidth : 0), top,
             kSearchBarCancelWidth, fieldHeight));
    cancelButton_->setAlpha(showsCancelButton_ ? 1 : 0);
    cancelButton_->setUserInteractionEnabled(showsCancelButton_);
}

}  // namespace ui
