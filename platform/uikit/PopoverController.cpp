#include "uikit/PopoverController.h"

#include "uikit/Animator.h"
#include "uikit/DrawnView.h"
#include "uikit/Window.h"

#include "foundation/Log.h"

#include "graphics/Path.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
std::vector<std::shared_ptr<PopoverController>>& shown()
{
    static std::vector<std::shared_ptr<PopoverController>> list;
    return list;
}
}  // namespace

// Covers the window behind a popover: a touch on it is a touch outside.
class PopoverOverlayView : public View {
public:
    PopoverOverlayView(const Rect& frame, std::weak_ptr<PopoverController> popover)
        : View(frame), popover_(std::move(popover))
    {
        setBackgroundColor(Color::clear());
        setOpaque(false);
    }
    View* hitTest(Point p, const Event* event) override
    {
        View* hit = View::hitTest(p, event);
        if (hit != this)
            return hit;
        auto popover = popover_.lock();
        if (popover) {
            for (auto& weak : popover->passthrough_)
                if (auto v = weak.lock())
                    if (HeadlessVisible(*v) && v->pointInside(v->convertPointFromView(p, this), event))
                        return nullptr;  // the window looks further down
        }
        return this;
    }
    void touchesBegan(const TouchSet&, const Event&) override
    {
        if (auto popover = popover_.lock())
            popover->dismissAsTouchedOutside();
    }
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

private:
    static bool HeadlessVisible(const View& view)
    {
        for (const View* v = &view; v; v = v->superview())
            if (v->isHidden() || v->alpha() <= 0.01f)
                return false;
        return true;
    }
    std::weak_ptr<PopoverController> popover_;
};

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

PopoverController::~PopoverController()
{
    if (overlay_)
        overlay_->removeFromSuperview();
    if (frameView_)
        frameView_->removeFromSuperview();
}

std::vector<std::shared_ptr<PopoverController>> PopoverController::visiblePopovers() { return shown(); }

Size PopoverController::popoverContentSize() const
{
    if (sizeSet_ || !content_)
        return contentSize_;
    return content_->contentSizeForViewInPopover();
}

void PopoverController::setPopoverContentSize(Size size, bool animated)
{
    if (!(size.width >= 0) || !(size.height >= 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return;
    contentSize_ = size;
    sizeSet_ = true;
    if (visible_)
        layoutBox(animated);
}

void PopoverController::setContentViewController(std::shared_ptr<ViewController> content, bool animated)
{
    if (content == content_ || !content)
        return;
    if (!visible_) {
        content_ = std::move(content);
        return;
    }
    auto old = content_;
    old->beginAppearanceTransition(false, false);
    content->beginAppearanceTransition(true, false);
    if (old->isViewLoaded())
        old->view()->removeFromSuperview();
    content_ = std::move(content);
    frameView_->addSubview(content_->view());
    layoutBox(animated);
    old->endAppearanceTransition();
    content_->endAppearanceTransition();
}

void PopoverController::presentPopoverFromRect(const Rect& rect, View* inView, unsigned permitted, bool animated)
{
    if (!content_) {
        fnd::log("presentPopoverFromRect: the popover has no content controller");
        return;
    }
    Window* window = inView ? inView->window() : nullptr;
    if (!window) {
        fnd::log("presentPopoverFromRect: the view is not in a window");
        return;
    }
    if (dismissing_) {
        // A fade-out still runs: finish it now.
        dismiss(false, false);
    }
    anchor_ = inView->convertRectToView(rect, nullptr);
    permitted_ =
        (permitted & PopoverArrowDirectionAny) ? (permitted & PopoverArrowDirectionAny) : PopoverArrowDirectionAny;
    auto self = shared_from_this();
    const bool wasVisible = visible_;
    if (!wasVisible) {
        overlay_ = std::make_shared<PopoverOverlayView>(window->bounds(), weak_from_this());
        overlay_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        frameView_ = std::make_shared<DrawnView>(Rect(0, 0, 10, 10), nullptr);
        frameView_->setAccessibilityLabel("popover");
        frameView_->setModalLayer(true);
        window->addSubview(overlay_);
        window->addSubview(frameView_);
        shown().push_back(self);
        visible_ = true;
        content_->beginAppearanceTransition(true, animated);
        // Its will-appear call may have closed it at once.
        if (!visible_)
            return;
        frameView_->addSubview(content_->view());
    }
    layoutBox(false);
    if (wasVisible)
        return;
    if (animated && Animator::instance().enabled()) {
        frameView_->setAlpha(0);
        std::weak_ptr<PopoverController> weak = self;
        View::animate(
            kFadeDuration, [this] { frameView_->setAlpha(1); },
            [weak](bool) {
                if (auto p = weak.lock(); p && p->visible_ && !p->dismissing_)
                    p->content_->endAppearanceTransition();
            });
    } else if (!dismissing_) {
        content_->endAppearanceTransition();
    }
}

void PopoverController::layoutBox(bool animated)
{
    if (!frameView_ || !overlay_)
        return;
    const Rect win = overlay_->frame();
    const Rect a = anchor_;
    Size c = popoverContentSize();
    // The direction with the most room among those allowed.
    struct Option {
        PopoverArrowDirection dir;
        Float room;
    };
    const Option options[] = {
        {PopoverArrowDirectionUp, win.maxY() - a.maxY()},
        {PopoverArrowDirectionDown, a.minY() - win.minY()},
        {PopoverArrowDirectionLeft, win.maxX() - a.maxX()},
        {PopoverArrowDirectionRight, a.minX() - win.minX()},
    };
    // The first allowed direction (up, down, left, right) where the content
    // fits; when it fits nowhere, the roomiest.
    PopoverArrowDirection dir = PopoverArrowDirectionUp;
    Float best = -1e9f;
    for (const Option& o : options) {
        if (!(permitted_ & o.dir))
            continue;
        const Float need =
            (o.dir == PopoverArrowDirectionUp || o.dir == PopoverArrowDirectionDown) ? c.height : c.width;
        if (o.room >= need + 2 * kBorder + kArrowSize + kScreenMargin) {
            dir = o.dir;
            break;
        }
        if (o.room > best) {
            best = o.room;
            dir = o.dir;
        }
    }
    arrow_ = dir;
    const bool vertical = dir == PopoverArrowDirectionUp || dir == PopoverArrowDirectionDown;
    // Shrink the content to what the screen can hold.
    const Float maxW = win.width() - 2 * kScreenMargin - 2 * kBorder - (vertical ? 0 : kArrowSize);
    const Float maxH = win.height() - 2 * kScreenMargin - 2 * kBorder - (vertical ? kArrowSize : 0);
    Float roomAlong = 0;
    for (const Option& o : options)
        if (o.dir == dir)
            roomAlong = o.room - kScreenMargin - 2 * kBorder - kArrowSize;
    c.width = std::max<Float>(0, std::min(c.width, vertical ? maxW : std::min(maxW, roomAlong)));
    c.height = std::max<Float>(0, std::min(c.height, vertical ? std::min(maxH, roomAlong) : maxH));
    const Float w = c.width + 2 * kBorder + (vertical ? 0 : kArrowSize);
    const Float h = c.height + 2 * kBorder + (vertical ? kArrowSize : 0);
    Float x = 0, y = 0;
    Point tip;
    switch (dir) {
    case PopoverArrowDirectionDown:
        tip = Point{a.midX(), a.minY()};
        y = a.minY() - h;
        x = tip.x - w / 2;
        break;
    case PopoverArrowDirectionLeft:
        tip = Point{a.maxX(), a.midY()};
        x = a.maxX();
        y = tip.y - h / 2;
        break;
    case PopoverArrowDirectionRight:
        tip = Point{a.minX(), a.midY()};
        x = a.minX() - w;
        y = tip.y - h / 2;
        break;
    default:
        tip = Point{a.midX(), a.maxY()};
        y = a.maxY();
        x = tip.x - w / 2;
        break;
    }
    x = std::clamp(x, win.minX() + kScreenMargin, std::max(win.minX() + kScreenMargin, win.maxX() - kScreenMargin - w));
    y = std::clamp(y, win.minY() + kScreenMargin, std::max(win.minY() + kScreenMargin, win.maxY() - kScreenMargin - h));
    const Rect frame = Rect(x, y, w, h).integral();
    const Point localTip{tip.x - frame.minX(), tip.y - frame.minY()};
    const Rect contentRect(kBorder + (dir == PopoverArrowDirectionLeft ? kArrowSize : 0),
                           kBorder + (dir == PopoverArrowDirectionUp ? kArrowSize : 0), c.width, c.height);
    static_cast<DrawnView*>(frameView_.get())->setDraw([dir, localTip](gfx::BitmapContext& ctx, const Rect& b) {
        Rect box = b;
        switch (dir) {
        case PopoverArrowDirectionUp:
            box = Rect(b.minX(), b.minY() + kArrowSize, b.width(), b.height() - kArrowSize);
            break;
        case PopoverArrowDirectionDown: box = Rect(b.minX(), b.minY(), b.width(), b.height() - kArrowSize); break;
        case PopoverArrowDirectionLeft:
            box = Rect(b.minX() + kArrowSize, b.minY(), b.width() - kArrowSize, b.height());
            break;
        default: box = Rect(b.minX(), b.minY(), b.width() - kArrowSize, b.height()); break;
        }
        const Color frameColor = Color::rgba(0.09f, 0.12f, 0.19f, 0.97f);
        ctx.setFillColor(frameColor);
        ctx.beginPath();
        ctx.addPath(gfx::Path::roundedRect(box, 10));
        ctx.fillPath();
        const Float t = kArrowSize;
        const Float tx = std::clamp(localTip.x, box.minX() + 12 + t, box.maxX() - 12 - t);
        const Float ty = std::clamp(localTip.y, box.minY() + 12 + t, box.maxY() - 12 - t);
        ctx.beginPath();
        switch (dir) {
        case PopoverArrowDirectionUp:
            ctx.moveTo(tx - t, box.minY());
            ctx.addLineTo(tx, b.minY());
            ctx.addLineTo(tx + t, box.minY());
            break;
        case PopoverArrowDirectionDown:
            ctx.moveTo(tx - t, box.maxY());
            ctx.addLineTo(tx, b.maxY());
            ctx.addLineTo(tx + t, box.maxY());
            break;
        case PopoverArrowDirectionLeft:
            ctx.moveTo(box.minX(), ty - t);
            ctx.addLineTo(b.minX(), ty);
            ctx.addLineTo(box.minX(), ty + t);
            break;
        default:
            ctx.moveTo(box.maxX(), ty - t);
            ctx.addLineTo(b.maxX(), ty);
            ctx.addLineTo(box.maxX(), ty + t);
            break;
        }
        ctx.closePath();
        ctx.fillPath();
    });
    const ViewRef& v = content_->view();
    auto apply = [this, frame, contentRect, v] {
        frameView_->setFrame(frame);
        v->setFrame(contentRect);
    };
    if (animated && Animator::instance().enabled())
        View::animate(0.25, apply);
    else
        apply();
}

void PopoverController::dismissAsTouchedOutside()
{
    if (!visible_ || dismissing_)
        return;
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->popoverControllerShouldDismissPopover(*this))
        return;
    dismiss(true, true);
}

void PopoverController::dismissPopoverAnimated(bool animated)
{
    if (!visible_ || dismissing_)
        return;
    dismiss(animated, false);
}

void PopoverController::dismiss(bool animated, bool tellDelegate)
{
    auto self = shared_from_this();
    if (!dismissing_) {
        dismissing_ = true;
        content_->beginAppearanceTransition(false, animated);
        // The overlay goes at once so that the next touch reaches the screen.
        if (overlay_)
            overlay_->removeFromSuperview();
    }
    std::weak_ptr<PopoverController> weak = self;
    auto finish = [weak, tellDelegate](bool) {
        auto p = weak.lock();
        if (!p || !p->dismissing_)
            return;
        p->dismissing_ = false;
        p->visible_ = false;
        if (p->content_->isViewLoaded())
            p->content_->view()->removeFromSuperview();
        if (p->frameView_)
            p->frameView_->removeFromSuperview();
        p->frameView_.reset();
        p->overlay_.reset();
        p->content_->endAppearanceTransition();
        auto& list = shown();
        list.erase(std::remove(list.begin(), list.end(), p), list.end());
        if (tellDelegate)
            if (auto d = p->delegate())
                d->popoverControllerDidDismissPopover(*p);
    };
    if (animated && Animator::instance().enabled() && frameView_) {
        ViewRef box = frameView_;
        View::animate(
            kFadeDuration, [box] { box->setAlpha(0); }, finish);
    } else {
        finish(true);
    }
}

}  // namespace ui
