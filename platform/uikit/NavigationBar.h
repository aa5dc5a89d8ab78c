#pragma once

#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/Toolbar.h"
#include "uikit/View.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// What a navigation bar shows for one level: a title (or title view), the
// buttons at the left and right, and the back button's title for the level above.
class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
public:
    explicit NavigationItem(std::string title = {}) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const ViewRef& titleView() const { return titleView_; }
    void setTitleView(ViewRef view);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    // The button that leads back to this level from the one above it.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    // A line above the title (empty: none); the bar grows to fit it.
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt);

    // For the bar: told when anything shown changes.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed()
    {
        if (changed_)
            changed_();
    }
    std::string title_;
    std::string prompt_;
    ViewRef titleView_;
    std::shared_ptr<BarButtonItem> left_, right_, back_;
    bool hidesBackButton_ = false;
    std::function<void()> changed_;
};

// The bar at the top of a navigation controller: the top item's title in the
// middle, its left button (or a back button titled after the item below) and
// its right button; the top item's prompt, when it has one, on a line above.
// Where a bar's title of `textWidth` goes between its buttons, whose inner
// edges are `leftEdge` and `rightEdge`, in a bar `barWidth` wide: centred in
// the bar when it fits there; else moved towards the wider side as far as it
// must; else across the whole room between the buttons (the label truncates
// it). The x and the width of the title's frame.
std::pair<Float, Float> titlePlaceBetween(Float barWidth, Float leftEdge, Float rightEdge, Float textWidth);

class NavigationBar;

// The bar's delegate (optional messages): asked before the top item is popped,
// by the back button or by popNavigationItemAnimated; a "no" keeps it.
class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual bool navigationBarShouldPopItem(NavigationBar& /*bar*/, NavigationItem& /*item*/) { return true; }
};

class NavigationBar : public View {
public:
    explicit NavigationBar(const Rect& frame = Rect(0, 0, 320, 44));
    ~NavigationBar() override;

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
    void popNavigationItemAnimated(bool animated);
    NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
    NavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get(); }

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& c);

    // What the back button does once the delegate allows it (the navigation
    // controller pops); without one the bar pops its own top item.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    std::shared_ptr<NavigationBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationBarDelegate> delegate) { delegate_ = std::move(delegate); }

    Label* titleLabel() const { return titleLabel_.get(); }
    Label* promptLabel() const { return promptLabel_.get(); }
    Button* backButton() const { return backButton_.get(); }
    View* leftView() const;
    View* rightView() const;

    void layoutSubviews() override;
    // The bar's height: taller while the top item shows a prompt.
    Size sizeThatFits(Size size) const override;
    static constexpr Float kHeight = 44;
    static constexpr Float kHeightWithPrompt = 74;
    // The least room between the title and a button beside it: closer, the
    // two read as one.
    static constexpr Float kTitleGap = 12;

private:
    void refresh();
    void backTouched();
    bool shouldPopTopItem();
    void refreshLook();

    std::vector<std::shared_ptr<NavigationItem>> items_;
    bool showsPrompt() const { return topItem() && !topItem()->prompt().empty(); }

    std::shared_ptr<Label> titleLabel_, promptLabel_;
    std::shared_ptr<Button> backButton_;
    ViewRef left_, right_, titleView_;
    BarStyle barStyle_ = BarStyle::Default;
    Color tintColor_ = Color::rgba(0.43f, 0.52f, 0.64f, 1);
    std::function<void()> backAction_;
    std::weak_ptr<NavigationBarDelegate> delegate_;
};

}  // namespace ui
