#include "uikit/ActionSheet.h"

#include "uikit/Touch.h"
#include "uikit/Window.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace ui {

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                         std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : AlertView(std::move(title), {}, {}, {}, {}), sheetDelegate_(std::move(delegate))
{
    if (!destructiveButtonTitle.empty()) {
        buttonTitles_.push_back(std::move(destructiveButtonTitle));
        destructiveButtonIndex_ = 0;
    }
    for (auto& t : otherButtonTitles)
        buttonTitles_.push_back(std::move(t));
    if (!cancelButtonTitle.empty()) {
        buttonTitles_.push_back(std::move(cancelButtonTitle));
        cancelButtonIndex_ = int(buttonTitles_.size()) - 1;
    }
    setBackgroundColor(Color::gray(0, 0.2f));
    alwaysStacksButtons_ = true;
}

std::shared_ptr<ActionSheet> ActionSheet::create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles)
{
    return std::make_shared<ActionSheet>(std::move(title), std::move(delegate), std::move(cancelButtonTitle),
                                         std::move(destructiveButtonTitle), std::move(otherButtonTitles));
}

void ActionSheet::showInView(View* view)
{
    if (visible_)
        return;
    anchor_.reset();
    Window* window = view ? view->window() : nullptr;
    if (!window) {
        fnd::log("action sheet \"" + title_ + "\" not shown: the view is not in a window");
        return;
    }
    presentIn(*window);
}

void ActionSheet::showFromRect(const Rect& rect, View* view, bool /*animated*/)
{
    if (visible_)
        return;
    showInView(view);
    if (!visible_)
        return;
    anchor_ = view->convertRectToView(rect, nullptr);
    setNeedsLayout();
    layoutIfNeeded();
}

void ActionSheet::layoutSubviews()
{
    AlertView::layoutSubviews();
    if (!anchor_ || !box_)
        return;
    const Rect area = bounds();
    const Size box = box_->bounds().size;
    const Rect& at = *anchor_;
    Float y = at.maxY();
    if (y + box.height > area.maxY() && at.minY() - box.height >= area.minY())
        y = at.minY() - box.height;
    const Float x = std::clamp(at.midX() - box.width / 2, area.minX(), std::max(area.minX(), area.maxX() - box.width));
    y = std::clamp(y, area.minY(), std::max(area.minY(), area.maxY() - box.height));
    box_->setCenter(Point{std::round(x) + box.width / 2, std::round(y) + box.height / 2});
}

void ActionSheet::build()
{
    // The cancel button is not shown on the large screen: a touch outside cancels.
    const int cancel = cancelButtonIndex_;
    std::string cancelTitle;
    if (cancel >= 0) {
        cancelTitle = buttonTitles_[size_t(cancel)];
        buttonTitles_.erase(buttonTitles_.begin() + cancel);
        cancelButtonIndex_ = -1;
    }
    AlertView::build();
    if (cancel >= 0) {
        buttonTitles_.insert(buttonTitles_.begin() + cancel, cancelTitle);
        cancelButtonIndex_ = cancel;
    }
    for (auto& b : buttons_)
        if (b->tag() == destructiveButtonIndex_)
            b->setBackgroundColor(Color::rgba(0.8f, 0.1f, 0.1f, 0.9f));
}

void ActionSheet::touchesEnded(const TouchSet& touches, const Event& /*event*/)
{
    Touch* t = touches.anyObject();
    if (!t || !box_)
        return;
    if (!box_->pointInside(t->locationInView(box_.get()), nullptr))
        buttonPressed(cancelButtonIndex_);
}

bool ActionSheet::keyDown(const KeyPress& key)
{
    if (!visible_ || (key.key != "Escape" && key.key != "Return"))
        return false;
    if (key.key == "Escape")
        buttonPressed(cancelButtonIndex_);
    return true;
}

void ActionSheet::notifyClicked(int index)
{
    if (auto d = sheetDelegate_.lock())
        d->actionSheetClickedButtonAtIndex(*this, index);
}

void ActionSheet::notifyWillDismiss(int index)
{
    if (auto d = sheetDelegate_.lock())
        d->actionSheetWillDismissWithButtonIndex(*this, index);
}

void ActionSheet::notifyDidDismiss(int index)
{
    if (auto d = sheetDelegate_.lock())
        d->actionSheetDidDismissWithButtonIndex(*this, index);
}

}  // namespace ui
