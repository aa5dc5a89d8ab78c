#include "uikit/Toolbar.h"

#include <algorithm>
#include <cmath>

namespace ui {

Toolbar::Toolbar(const Rect& frame) : View(frame) { refreshLook(); }

Toolbar::~Toolbar()
{
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
}

void Toolbar::refreshLook()
{
    setBackgroundColor(barStyle_ == BarStyle::Default ? tintColor_
                                                      : Color::gray(0, barStyle_ == BarStyle::Black ? 1 : 0.6f));
}

void Toolbar::setBarStyle(BarStyle style)
{
    barStyle_ = style;
    refreshLook();
}

void Toolbar::setTintColor(const Color& c)
{
    tintColor_ = c;
    refreshLook();
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool /*animated*/)
{
    for (auto& v : views_)
        if (v && v->superview() == this)
            v->removeFromSuperview();
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
    items_.clear();
    views_.clear();
    for (auto& item : items) {
        if (!item)
            continue;
        items_.push_back(item);
        ViewRef v = item->barView();
        views_.push_back(v);
        if (v)
            addSubview(v);
        View* self = this;
        item->setChangeHandler([self] { self->setNeedsLayout(); });
    }
    setNeedsLayout();
}

View* Toolbar::viewForItem(const BarButtonItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return views_[i].get();
    return nullptr;
}

void Toolbar::layoutSubviews()
{
    const Rect b = bounds();
    // Views may have been replaced (a new style or custom view): show the current ones.
    for (size_t i = 0; i < items_.size(); ++i) {
        ViewRef v = items_[i]->barView();
        if (v != views_[i]) {
            if (views_[i] && views_[i]->superview() == this)
                views_[i]->removeFromSuperview();
            views_[i] = v;
            if (v)
                addSubview(v);
        }
    }
    Float fixed = 0;
    int flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->isFlexibleSpace())
            ++flexible;
        else if (items_[i]->isFixedSpace())
            fixed += items_[i]->width();
        else if (views_[i])
            fixed += views_[i]->bounds().width();
    }
    const size_t gaps = items_.empty() ? 0 : items_.size() - 1;
    const Float spare = std::max<Float>(0, b.width() - 2 * kMargin - fixed - kGap * Float(gaps));
    const Float each = flexible > 0 ? spare / Float(flexible) : 0;
    Float x = kMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (item->isFlexibleSpace()) {
            x += each;
        } else if (item->isFixedSpace()) {
            x += item->width();
        } else if (const auto& v = views_[i]) {
            const Size s = v->bounds().size;
            v->setFrame(Rect(std::round(x), std::round((b.height() - s.height) / 2), s.width, s.height));
            x += s.width;
        }
        x += kGap;
    }
}

}  // namespace ui
