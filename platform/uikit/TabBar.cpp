#include "uikit/TabBar.h"

#include <cmath>

namespace ui {

TabBar::TabBar(const Rect& frame) : View(frame) { setBackgroundColor(Color::gray(0.1f)); }

TabBar::~TabBar()
{
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items)
{
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
    items_.clear();
    for (auto& i : items)
        if (i)
            items_.push_back(i);
    View* self = this;
    for (auto& item : items_)
        item->setChangeHandler([self] { static_cast<TabBar*>(self)->rebuild(); });
    if (selected_ >= int(items_.size()))
        selected_ = -1;
    rebuild();
}

TabBarItem* TabBar::selectedItem() const
{
    return selected_ >= 0 && selected_ < int(items_.size()) ? items_[size_t(selected_)].get() : nullptr;
}

void TabBar::setSelectedIndex(int index)
{
    selected_ = index >= 0 && index < int(items_.size()) ? index : -1;
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(int(i) == selected_);
}

Button* TabBar::buttonAtIndex(int index) const
{
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)].get() : nullptr;
}

void TabBar::rebuild()
{
    for (auto& b : buttons_)
        b->removeFromSuperview();
    buttons_.clear();
    auto weak = weakSelf<TabBar>();
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        auto b = std::make_shared<Button>(Rect());
        b->setTitle(item->badgeValue().empty() ? item->title() : item->title() + " (" + item->badgeValue() + ")");
        b->setImage(item->image());
        b->setTitleColor(Color::gray(0.6f));
        b->setTitleColor(Color::white(), ControlStateSelected);
        b->titleLabel()->setFont(Font::boldSystemFont(10));
        b->setEnabled(item->isEnabled());
        b->setSelected(int(i) == selected_);
        const int index = int(i);
        b->addAction(
            [weak, index](Control*, const Event*) {
                auto self = weak.lock();
                if (self && self->tapped_)
                    self->tapped_(index);
            },
            ControlEventTouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    setNeedsLayout();
}

void TabBar::layoutSubviews()
{
    const Rect b = bounds();
    if (buttons_.empty())
        return;
    const Float w = b.width() / Float(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame(Rect(std::round(Float(i) * w), 0, std::round(w), b.height()));
}

}  // namespace ui
