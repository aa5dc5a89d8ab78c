#pragma once

#include "uikit/View.h"
#include "uikit/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class PopoverController;

enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1 << 0,
    PopoverArrowDirectionDown = 1 << 1,
    PopoverArrowDirectionLeft = 1 << 2,
    PopoverArrowDirectionRight = 1 << 3,
    PopoverArrowDirectionAny = 0xF,
    PopoverArrowDirectionUnknown = 0xFFFFFFFFu,
};

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    // A touch outside is about to close the popover; false keeps it open.
    virtual bool popoverControllerShouldDismissPopover(PopoverController& /*popover*/) { return true; }
    // A touch outside closed the popover (not sent for dismissPopoverAnimated).
    virtual void popoverControllerDidDismissPopover(PopoverController& /*popover*/) {}
};

// Shows a controller's view in a floating box with an arrow pointing at a
// rectangle of a view. A touch anywhere outside the box (except on the
// passthrough views) closes it and tells the delegate; closing it in code
// does not. A shown popover keeps itself alive until it is closed.
class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    explicit PopoverController(std::shared_ptr<ViewController> content);
    virtual ~PopoverController();
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<ViewController> content, bool animated = false);
    // The size of the content area; until set, the content's contentSizeForViewInPopover.
    Size popoverContentSize() const;
    virtual void setPopoverContentSize(Size size, bool animated);
    bool isPopoverVisible() const { return visible_; }
    PopoverArrowDirection popoverArrowDirection() const { return arrow_; }
    // Views that take touches while the popover is shown instead of closing it.
    void setPassthroughViews(std::vector<std::weak_ptr<View>> views) { passthrough_ = std::move(views); }
    const std::vector<std::weak_ptr<View>>& passthroughViews() const { return passthrough_; }

    void presentPopoverFromRect(const Rect& rect, View* inView, unsigned permittedArrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    // Closes the popover as a touch outside it does (and Escape): the
    // delegate is asked first and told after.
    void dismissAsTouchedOutside();

    // The rectangle the arrow points at, in window coordinates.
    const Rect& anchorRect() const { return anchor_; }
    // The box (with its arrow) on screen, null when not shown.
    View* popoverView() const { return frameView_.get(); }
    // The shown popovers, oldest first.
    static std::vector<std::shared_ptr<PopoverController>> visiblePopovers();

    static constexpr Float kBorder = 8;
    static constexpr Float kArrowSize = 20;
    static constexpr Float kScreenMargin = 10;
    static constexpr double kFadeDuration = 0.2;

private:
    friend class PopoverOverlayView;
    void layoutBox(bool animated);
    void dismiss(bool animated, bool tellDelegate);

    std::shared_ptr<ViewController> content_;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    Size contentSize_;
    bool sizeSet_ = false;
    std::vector<std::weak_ptr<View>> passthrough_;
    bool visible_ = false;
    bool dismissing_ = false;
    PopoverArrowDirection arrow_ = PopoverArrowDirectionUnknown;
    unsigned permitted_ = PopoverArrowDirectionAny;
    Rect anchor_;  // window coordinates
    ViewRef overlay_;
    ViewRef frameView_;
};

}  // namespace ui
