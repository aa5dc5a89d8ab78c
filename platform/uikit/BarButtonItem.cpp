#include "uikit/BarButtonItem.h"

#include "uikit/Button.h"

#include <algorithm>
#include <cmath>

namespace ui {

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style) : title_(std::move(title)), style_(style) {}

BarButtonItem::BarButtonItem(gfx::ImageRef image, BarButtonItemStyle style) : image_(std::move(image)), style_(style) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem item)
    : title_(systemTitle(item)),
      style_(item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered),
      system_(true), systemItem_(item)
{
}

BarButtonItem::BarButtonItem(ViewRef customView) : customView_(std::move(customView)) {}

std::string BarButtonItem::systemTitle(BarButtonSystemItem item)
{
    switch (item) {
    case BarButtonSystemItem::Done: return "Done";
    case BarButtonSystemItem::Cancel: return "Cancel";
    case BarButtonSystemItem::Edit: return "Edit";
    case BarButtonSystemItem::Save: return "Save";
    case BarButtonSystemItem::Undo: return "Undo";
    case BarButtonSystemItem::Redo: return "Redo";
    case BarButtonSystemItem::Add: return "+";
    default: return {};
    }
}

void BarButtonItem::changed()
{
    if (auto* b = dynamic_cast<Button*>(button_.get())) {
        b->setTitle(title_);
        b->setImage(image_);
        b->setEnabled(enabled_);
    }
    if (changed_)
        changed_();
}

void BarButtonItem::setTitle(std::string title)
{
    title_ = std::move(title);
    changed();
}

void BarButtonItem::setImage(gfx::ImageRef image)
{
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    style_ = style;
    button_.reset();
    changed();
}

void BarButtonItem::setEnabled(bool on)
{
    enabled_ = on;
    if (customView_)
        customView_->setUserInteractionEnabled(on);
    changed();
}

void BarButtonItem::setWidth(Float width)
{
    width_ = std::isfinite(width) ? std::max<Float>(0, width) : 0;
    changed();
}

void BarButtonItem::setCustomView(ViewRef view)
{
    customView_ = std::move(view);
    changed();
}

void BarButtonItem::sendAction()
{
    if (!enabled_ || !action_)
        return;
    auto keep = shared_from_this();
    action_(*this);
}

ViewRef BarButtonItem::barView()
{
    if (customView_)
        return customView_;
    if (isSpace())
        return nullptr;
    if (!button_) {
        auto b = std::make_shared<Button>(Rect(0, 0, 44, 30));
        b->setTitle(title_);
        b->setImage(image_);
        b->setTitleColor(Color::white());
        b->setTitleColor(Color::gray(0.75f), ControlStateHighlighted);
        b->setTitleColor(Color::gray(1, 0.45f), ControlStateDisabled);
        b->titleLabel()->setFont(Font::boldSystemFont(12));
        b->setContentEdgeInsets(EdgeInsets{0, 8, 0, 8});
        if (style_ != BarButtonItemStyle::Plain) {
            b->setBackgroundColor(style_ == BarButtonItemStyle::Done ? Color::rgba(0.16f, 0.38f, 0.85f, 1)
                                                                     : Color::rgba(1, 1, 1, 0.15f));
            b->layer().setCornerRadius(5);
            b->layer().setBorderWidth(1);
            b->layer().setBorderColor(Color::rgba(0, 0, 0, 0.35f));
        }
        b->setEnabled(enabled_);
        b->setAccessibilityLabel(title_);
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        b->addAction(
            [weak](Control*, const Event*) {
                if (auto self = weak.lock())
                    self->sendAction();
            },
            ControlEventTouchUpInside);
        button_ = b;
    }
    auto* b = static_cast<Button*>(button_.get());
    Size s = b->sizeThatFits(Size{200, 30});
    Float w = width_ > 0 ? width_ : std::max<Float>(s.width + 16, image_ ? image_->size().width + 12 : 44);
    Float h = image_ && style_ == BarButtonItemStyle::Plain ? std::max<Float>(30, image_->size().height) : 30;
    b->setBounds(Rect(0, 0, std::ceil(w), std::min<Float>(h, 44)));
    return button_;
}

}  // namespace ui
