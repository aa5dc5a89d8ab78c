#include "postcard/views/PCAvatarView.h"

#include "postcard/views/PCViewUtilities.h"

#include "uikit/ImageView.h"
#include "uikit/LongPressGestureRecognizer.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kSectionBackgroundImage = "Postcard.framework/Resources/bg_avatar_section.png";
constexpr const char* kAvatarBackgroundImage = "Postcard.framework/Resources/bg_avatar.png";
constexpr const char* kSelectedBackgroundImage = "Postcard.framework/Resources/bg_avatar_selected.png";
constexpr const char* kNewBackgroundImage = "Postcard.framework/Resources/bg_avatar_new.png";
constexpr const char* kNewImage = "Postcard.framework/Resources/btn_avatar_new.png";
constexpr const char* kNoneImage = "Postcard.framework/Resources/btn_avatar_none.png";

constexpr unsigned kMarkedStates[] = {ui::ControlStateNormal, ui::ControlStateHighlighted};

void setBackgroundForMarkedStates(ui::Button& button, const gfx::ImageRef& image)
{
    for (unsigned state : kMarkedStates)
        button.setBackgroundImage(image, state);
}

}  // namespace

PCAvatarView::PCAvatarView(const ui::Rect& frame) : ui::View(frame) { _setupInitialState(); }

void PCAvatarView::_setupInitialState()
{
    lastIndex_.reset();
    setBackgroundColor(ui::Color::clear());
    setFrame(
        ui::Rect(frame().origin, ui::Size{PCViewUtilities::isPad() ? ui::Float(540) : ui::Float(320), kStripHeight}));

    auto background = std::make_shared<ui::ImageView>(bounds());
    background->setImage(gfx::Image::named(kSectionBackgroundImage));
    addSubview(background);
    scrollView_ = std::make_shared<ui::ScrollView>(bounds());
    scrollView_->setAlwaysBounceHorizontal(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    addSubview(scrollView_);
    if (dataSource())
        reloadData();
}

void PCAvatarView::setDataSource(std::weak_ptr<PCAvatarViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    reloadData();
}

void PCAvatarView::reloadData()
{
    _buildScrollView();
    _updateVisualSelections();
}

int PCAvatarView::numberOfAvatars()
{
    auto source = dataSource();
    return source ? std::max(0, source->numberOfAvatarsInAvatarView(*this)) : 0;
}

void PCAvatarView::_buildScrollView()
{
    for (auto& button : avatarButtons_)
        button->removeFromSuperview();
    avatarButtons_.clear();

    auto source = dataSource();
    const int count = numberOfAvatars();
    for (int i = 0; i < count + 2; ++i) {
        auto button = std::make_shared<ui::Button>(
            ui::Rect(kFirstButtonX + kButtonStep * ui::Float(i), 0, kButtonSize, kButtonSize));
        button->setImageEdgeInsets(ui::EdgeInsets{14, 14, 14, 14});
        if (i < count) {
            button->setBackgroundImage(gfx::Image::named(kAvatarBackgroundImage));
            button->setImage(source->avatarViewImageForAvatarAtIndex(*this, i));
            button->addTarget(this, &PCAvatarView::_avatarButtonTouched, ui::ControlEventTouchUpInside);
            auto press = std::make_shared<ui::LongPressGestureRecognizer>();
            press->setMinimumPressDuration(kDeletePressDuration);
            press->addTarget(this, &PCAvatarView::_handleAvatarLongPress);
            button->addGestureRecognizer(press);
        } else if (i == count) {
            button->setBackgroundImage(gfx::Image::named(kNewBackgroundImage));
            button->setImage(gfx::Image::named(kNewImage));
            button->setTag(kNewAvatarButtonTag);
            button->addTarget(this, &PCAvatarView::_newAvatarButtonTouched, ui::ControlEventTouchUpInside);
        } else {
            button->setImage(gfx::Image::named(kNoneImage));
            button->addTarget(this, &PCAvatarView::_clearAvatarButtonTouched, ui::ControlEventTouchUpInside);
        }
        scrollView_->addSubview(button);
        avatarButtons_.push_back(std::move(button));
    }
    scrollView_->setContentSize(
        ui::Size{kButtonStep * ui::Float(count) + 2 * kButtonStep, scrollView_->bounds().height()});
}

void PCAvatarView::_updateVisualSelections()
{
    auto source = dataSource();
    if (!source || avatarButtons_.size() < 2)
        return;
    const std::optional<int> selected = source->selectedAvatarIndexInAvatarView(*this);
    const size_t photos = avatarButtons_.size() - 2;
    for (size_t i = 0; i < avatarButtons_.size(); ++i) {
        ui::Button& button = *avatarButtons_[i];
        if (i < photos) {
            const bool chosen = selected && size_t(*selected) == i;
            setBackgroundForMarkedStates(button,
                                         gfx::Image::named(chosen ? kSelectedBackgroundImage : kAvatarBackgroundImage));
        } else if (i == photos + 1) {
            setBackgroundForMarkedStates(button, selected ? nullptr : gfx::Image::named(kSelectedBackgroundImage));
        }
    }
}

std::optional<int> PCAvatarView::indexOfButton(const ui::View* button) const
{
    auto found = std::find_if(avatarButtons_.begin(), avatarButtons_.end(),
                              [button](const auto& b) { return b.get() == button; });
    if (found == avatarButtons_.end())
        return std::nullopt;
    return int(found - avatarButtons_.begin());
}

void PCAvatarView::_avatarButtonTouched(ui::Control* sender)
{
    const std::optional<int> index = indexOfButton(sender);
    if (!index)
        return;
    if (auto d = delegate())
        d->avatarViewDidSelectAvatarAtIndex(*this, *index);
    _updateVisualSelections();
}

void PCAvatarView::_newAvatarButtonTouched()
{
    if (auto d = delegate())
        d->avatarViewDidRequestNewAvatar(*this);
    _updateVisualSelections();
}

void PCAvatarView::_clearAvatarButtonTouched()
{
    if (auto d = delegate())
        d->avatarViewDidRequestNoAvatar(*this);
    _updateVisualSelections();
}

void PCAvatarView::_handleAvatarLongPress(ui::GestureRecognizer* sender)
{
    if (sender->state() != ui::GestureRecognizerState::Began)
        return;
    lastIndex_ = indexOfButton(sender->view());
    if (!lastIndex_)
        return;
    ui::AlertView::create("Delete", "Would you like to delete this avatar? This can not be undone.",
                          weakSelf<ui::AlertViewDelegate>(), "No", {"Yes"})
        ->show();
}

void PCAvatarView::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex)
{
    const std::optional<int> index = lastIndex_;
    lastIndex_.reset();
    if (buttonIndex != 1 || !index)
        return;
    if (auto d = delegate())
        d->avatarViewDidRequestDeletionAtIndex(*this, *index);
    _updateVisualSelections();
}

ui::Rect PCAvatarView::newButtonRect() const
{
    if (const ui::View* button = scrollView_->viewWithTag(kNewAvatarButtonTag))
        return button->frame();
    return scrollView_->frame();
}
