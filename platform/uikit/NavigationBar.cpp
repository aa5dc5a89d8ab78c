#include "uikit/NavigationBar.h"

#include "graphics/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {

void NavigationItem::setTitle(std::string title)
{
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(ViewRef view)
{
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool /*animated*/)
{
    left_ = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool /*animated*/)
{
    right_ = std::move(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool /*animated*/)
{
    hidesBackButton_ = hides;
    changed();
}

void NavigationItem::setPrompt(std::string prompt)
{
    prompt_ = std::move(prompt);
    changed();
}

NavigationBar::NavigationBar(const Rect& frame) : View(frame)
{
    titleLabel_ = std::make_shared<Label>(Rect());
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setFont(Font::boldSystemFont(20));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
    promptLabel_ = std::make_shared<Label>(Rect());
    promptLabel_->setBackgroundColor(Color::clear());
    promptLabel_->setTextColor(Color::white());
    promptLabel_->setFont(Font::systemFont(13));
    promptLabel_->setTextAlignment(TextAlignment::Center);
    promptLabel_->setHidden(true);
    addSubview(promptLabel_);
    refreshLook();
}

Size NavigationBar::sizeThatFits(Size size) const
{
    return Size{size.width, showsPrompt() ? kHeightWithPrompt : kHeight};
}

NavigationBar::~NavigationBar()
{
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
}

void NavigationBar::refreshLook()
{
    setBackgroundColor(barStyle_ == BarStyle::Default ? tintColor_
                                                      : Color::gray(0, barStyle_ == BarStyle::Black ? 1 : 0.6f));
}

void NavigationBar::setBarStyle(BarStyle style)
{
    barStyle_ = style;
    refreshLook();
}

void NavigationBar::setTintColor(const Color& c)
{
    tintColor_ = c;
    refreshLook();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool /*animated*/)
{
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
    items_.clear();
    for (auto& item : items)
        if (item)
            items_.push_back(item);
    View* self = this;
    for (auto& item : items_)
        item->setChangeHandler([self] { self->setNeedsLayout(); });
    refresh();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated)
{
    auto items = items_;
    items.push_back(std::move(item));
    setItems(std::move(items), animated);
}

bool NavigationBar::shouldPopTopItem()
{
    auto delegate = delegate_.lock();
    return !delegate || delegate->navigationBarShouldPopItem(*this, *items_.back());
}

void NavigationBar::backTouched()
{
    if (!backAction_)
        popNavigationItemAnimated(true);
    else if (!items_.empty() && shouldPopTopItem())
        backAction_();
}

void NavigationBar::popNavigationItemAnimated(bool animated)
{
    if (items_.empty() || !shouldPopTopItem())
        return;
    auto items = items_;
    items.pop_back();
    setItems(std::move(items), animated);
}

View* NavigationBar::leftView() const { return left_.get(); }

View* NavigationBar::rightView() const { return right_.get(); }

void NavigationBar::refresh() { setNeedsLayout(); }

void NavigationBar::layoutSubviews()
{
    for (auto* v : {left_.get(), right_.get(), titleView_.get()})
        if (v && v->superview() == this)
            v->removeFromSuperview();
    left_.reset();
    right_.reset();
    titleView_.reset();
    if (backButton_)
        backButton_->removeFromSuperview();

    // The prompt takes the top of a taller bar; buttons and title keep a
    // bar's usual height below it.
    const Rect whole = bounds();
    const bool prompted = showsPrompt();
    promptLabel_->setHidden(!prompted);
    promptLabel_->setText(prompted ? topItem()->prompt() : std::string());
    promptLabel_->setFrame(Rect(0, 0, whole.width(), std::max<Float>(0, whole.height() - kHeight)));
    const Float rowTop = prompted ? std::max<Float>(0, whole.height() - kHeight) : 0;
    const Rect b(0, 0, whole.width(), whole.height() - rowTop);
    NavigationItem* top = topItem();
    NavigationItem* back = backItem();
    if (top && top->leftBarButtonItem()) {
        left_ = top->leftBarButtonItem()->barView();
    } else if (top && back && !top->hidesBackButton()) {
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        if (title.empty())
            title = "Back";
        if (!backButton_) {
            backButton_ = std::make_shared<Button>(Rect(0, 0, 60, 30));
            backButton_->setTitleColor(Color::white());
            backButton_->titleLabel()->setFont(Font::boldSystemFont(12));
            backButton_->setBackgroundColor(Color::rgba(1, 1, 1, 0.15f));
            backButton_->layer().setCornerRadius(5);
            backButton_->setContentEdgeInsets(EdgeInsets{0, 10, 0, 8});
            backButton_->setAccessibilityLabel("Back");
            auto weak = weakSelf<NavigationBar>();
            backButton_->addAction(
                [weak](Control*, const Event*) {
                    if (auto self = weak.lock())
                        self->backTouched();
                },
                ControlEventTouchUpInside);
        }
        backButton_->setTitle(title);
        const Size s = backButton_->sizeThatFits(Size{160, 30});
        backButton_->setBounds(Rect(0, 0, std::min<Float>(160, std::ceil(s.width) + 18), 30));
        left_ = backButton_;
    }
    if (top && top->rightBarButtonItem())
        right_ = top->rightBarButtonItem()->barView();
    Float leftEdge = 5, rightEdge = b.width() - 5;
    if (left_) {
        const Size s = left_->bounds().size;
        left_->setFrame(Rect(5, rowTop + std::round((b.height() - s.height) / 2), s.width, s.height));
        addSubview(left_);
        leftEdge = left_->frame().maxX() + kTitleGap;
    }
    if (right_) {
        const Size s = right_->bounds().size;
        right_->setFrame(
            Rect(b.width() - 5 - s.width, rowTop + std::round((b.height() - s.height) / 2), s.width, s.height));
        addSubview(right_);
        rightEdge = right_->frame().minX() - kTitleGap;
    }
    const std::string title = top ? top->title() : std::string();
    const auto [titleX, titleWidth] =
        titlePlaceBetween(b.width(), leftEdge, rightEdge, gfx::sizeWithFont(title, titleLabel_->font()).width);
    const Rect titleRect(titleX, rowTop, titleWidth, b.height());
    if (top && top->titleView()) {
        titleView_ = top->titleView();
        const Size s = titleView_->bounds().size;
        titleView_->setFrame(Rect(std::round(b.midX() - s.width / 2), rowTop + std::round((b.height() - s.height) / 2),
                                  s.width, s.height));
        addSubview(titleView_);
        titleLabel_->setHidden(true);
    } else {
        titleLabel_->setHidden(false);
        titleLabel_->setText(title);
        titleLabel_->setFrame(titleRect);
    }
}

std::pair<Float, Float> titlePlaceBetween(Float barWidth, Float leftEdge, Float rightEdge, Float textWidth)
{
    const Float room = std::max<Float>(0, rightEdge - leftEdge);
    const Float width = std::min(room, std::ceil(textWidth));
    const Float x = std::clamp(barWidth / 2 - width / 2, leftEdge, std::max(leftEdge, rightEdge - width));
    return {x, width};
}

}  // namespace ui
