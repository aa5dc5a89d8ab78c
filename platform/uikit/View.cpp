#include "uikit/View.h"

#include "uikit/Animator.h"
#include "uikit/Compositor.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/Screen.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include "foundation/Log.h"
#include "foundation/WeakSelf.h"

#include "graphics/ImageContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui {

namespace {
std::atomic<uint64_t> g_nextIdentity{1};
std::atomic<uint64_t> g_nextVersion{1};
}  // namespace

View::View(const Rect& frame)
    : layer_(this), contentScaleFactor_(Screen::mainScreen().scale()), identity_(g_nextIdentity.fetch_add(1))
{
    layer_.initFrame(frame);
    contentVersion_ = g_nextVersion.fetch_add(1);
}

View::~View()
{
    for (auto& s : subviews_)
        s->superview_ = nullptr;
    for (auto& r : gestureRecognizers_)
        r->setView(nullptr);
    markNeedsRender();
}

// ---- geometry

void View::setFrame(const Rect& frame)
{
    const Size old = layer_.bounds().size;
    layer_.setFrame(frame);
    if (!(layer_.bounds().size == old))
        boundsSizeChanged(old);
}

void View::setBounds(const Rect& bounds)
{
    const Size old = layer_.bounds().size;
    layer_.setBounds(bounds);
    if (!(layer_.bounds().size == old))
        boundsSizeChanged(old);
}

void View::setCenter(Point center) { layer_.setPosition(center); }

void View::setTransform(const AffineTransform& t) { layer_.setAffineTransform(t); }

void View::setAlpha(float alpha) { layer_.setOpacity(alpha); }

void View::setHidden(bool hidden) { layer_.setHidden(hidden); }

void View::setContentMode(ContentMode mode)
{
    if (contentMode_ == mode)
        return;
    contentMode_ = mode;
    appearanceChanged();
}

void View::setContentScaleFactor(float scale)
{
    if (!(scale >= 0.25f && scale <= 8) || scale == contentScaleFactor_)
        return;
    contentScaleFactor_ = scale;
    setNeedsDisplay();
}

void View::boundsSizeChanged(Size oldSize)
{
    const Size newSize = layer_.bounds().size;
    if (autoresizesSubviews_)
        for (auto& s : std::vector<ViewRef>(subviews_))
            s->autoresize(oldSize, newSize);
    setNeedsLayout();
    if (contentMode_ == ContentMode::Redraw)
        setNeedsDisplay();
    if (frameSizeChanged_)
        frameSizeChanged_(oldSize);
}

namespace {
// One axis of the autoresizing rule: the flexible parts (margins, size) share
// the change in proportion to their current lengths.
void resizeAxis(Float& origin, Float& length, Float oldSuper, Float newSuper, bool flexLow, bool flexSize,
                bool flexHigh)
{
    const Float delta = newSuper - oldSuper;
    if (delta == 0 || !(flexLow || flexSize || flexHigh))
        return;
    const Float low = origin, size = length, high = oldSuper - origin - length;
    Float total = (flexLow ? low : 0) + (flexSize ? size : 0) + (flexHigh ? high : 0);
    const int count = int(flexLow) + int(flexSize) + int(flexHigh);
    auto share = [&](bool flex, Float part) -> Float {
        if (!flex)
            return 0;
        return total > 0 ? delta * part / total : delta / Float(count);
    };
    const Float dLow = share(flexLow, low), dSize = share(flexSize, size);
    origin += dLow;
    length = std::max<Float>(0, length + dSize);
}
}  // namespace

void View::autoresize(Size oldSuper, Size newSuper)
{
    if (autoresizingMask_ == AutoresizingNone)
        return;
    Rect f = frame();
    const unsigned m = autoresizingMask_;
    resizeAxis(f.origin.x, f.size.width, oldSuper.width, newSuper.width, m & FlexibleLeftMargin, m & FlexibleWidth,
               m & FlexibleRightMargin);
    resizeAxis(f.origin.y, f.size.height, oldSuper.height, newSuper.height, m & FlexibleTopMargin, m & FlexibleHeight,
               m & FlexibleBottomMargin);
    setFrame(f);
}

View* View::viewWithTag(int tag) const
{
    if (tag_ == tag)
        return const_cast<View*>(this);
    for (auto& s : subviews_)
        if (View* v = s->viewWithTag(tag))
            return v;
    return nullptr;
}

// ---- hierarchy

Window* View::window() const
{
    const View* v = this;
    while (v->superview_)
        v = v->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

bool View::isDescendantOfView(const View* view) const
{
    for (const View* v = this; v; v = v->superview_)
        if (v == view)
            return true;
    return false;
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool before)
{
    if (before)
        willMoveToWindow(newWindow);
    else
        didMoveToWindow();
    for (auto& s : std::vector<ViewRef>(subviews_))
        s->notifyWindowChange(oldWindow, newWindow, before);
}

void View::insertSubview(const ViewRef& view, size_t index)
{
    if (!view || view.get() == this)
        return;
    if (isDescendantOfView(view.get())) {
        fnd::log("addSubview: a view cannot become a subview of its own descendant");
        return;
    }
    ViewRef keep = view;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
        view->invalidateSubtree();
        return;
    }
    Window* oldWindow = view->window();
    Window* newWindow = window();
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        view->notifyWindowChange(oldWindow, newWindow, true);
    view->detachFromSuperview();
    subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
    view->superview_ = this;
    view->didMoveToSuperview();
    if (oldWindow != newWindow)
        view->notifyWindowChange(oldWindow, newWindow, false);
    didAddSubview(view.get());
    setNeedsLayout();
    view->invalidateSubtree();
}

void View::addSubview(const ViewRef& view) { insertSubview(view, subviews_.size()); }

void View::insertSubviewAbove(const ViewRef& view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == sibling; });
    if (it == subviews_.end()) {
        addSubview(view);
        return;
    }
    size_t index = size_t(it - subviews_.begin()) + 1;
    if (view && view->superview_ == this) {
        auto self = std::find(subviews_.begin(), subviews_.end(), view);
        if (size_t(self - subviews_.begin()) < index)
            --index;
    }
    insertSubview(view, index);
}

void View::insertSubviewBelow(const ViewRef& view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == sibling; });
    if (it == subviews_.end()) {
        insertSubview(view, 0);
        return;
    }
    size_t index = size_t(it - subviews_.begin());
    if (view && view->superview_ == this) {
        auto self = std::find(subviews_.begin(), subviews_.end(), view);
        if (size_t(self - subviews_.begin()) < index)
            --index;
    }
    insertSubview(view, index);
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == view; });
    if (it == subviews_.end())
        return;
    ViewRef v = *it;
    subviews_.erase(it);
    subviews_.push_back(v);
    v->invalidateSubtree();
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == view; });
    if (it == subviews_.end())
        return;
    ViewRef v = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), v);
    v->invalidateSubtree();
}

void View::exchangeSubviewAtIndex(size_t a, size_t b)
{
    if (a >= subviews_.size() || b >= subviews_.size() || a == b)
        return;
    std::swap(subviews_[a], subviews_[b]);
    subviews_[a]->invalidateSubtree();
    subviews_[b]->invalidateSubtree();
}

void View::detachFromSuperview()
{
    View* parent = superview_;
    if (!parent)
        return;
    parent->willRemoveSubview(this);
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                           [&](const ViewRef& v) { return v.get() == this; });
    superview_ = nullptr;
    if (it != parent->subviews_.end())
        parent->subviews_.erase(it);
    markNeedsRender();
}

void View::removeFromSuperview()
{
    if (!superview_)
        return;
    ViewRef keep = fnd::weakOf(this).lock();
    Window* oldWindow = window();
    // The first responder leaves with its view.
    if (auto fr = Responder::firstResponder()) {
        if (auto* v = dynamic_cast<View*>(fr.get()); v && v->isDescendantOfView(this))
            fr->resignFirstResponder();
    }
    willMoveToSuperview(nullptr);
    if (oldWindow)
        notifyWindowChange(oldWindow, nullptr, true);
    detachFromSuperview();
    didMoveToSuperview();
    if (oldWindow)
        notifyWindowChange(oldWindow, nullptr, false);
}

// ---- coordinates

AffineTransform View::transformToRoot() const
{
    AffineTransform t;
    for (const View* v = this; v->superview_; v = v->superview_)
        t = t.concat(Layer::toSuperlayer(v->layer_.bounds(), v->layer_.position(), v->layer_.anchorPoint(),
                                         v->layer_.affineTransform()));
    // The root's own bounds origin shifts its space.
    const View* root = this;
    while (root->superview_)
        root = root->superview_;
    const Point o = root->layer_.bounds().origin;
    return t.concat(AffineTransform::makeTranslation(-o.x, -o.y));
}

Point View::convertPointToView(Point p, const View* view) const
{
    const Point inRoot = transformToRoot().apply(p);
    return view ? view->transformToRoot().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFromView(Point p, const View* view) const
{
    const Point inRoot = view ? view->transformToRoot().apply(p) : p;
    return transformToRoot().inverted().apply(inRoot);
}

Rect View::convertRectToView(const Rect& r, const View* view) const
{
    AffineTransform t = transformToRoot();
    if (view)
        t = t.concat(view->transformToRoot().inverted());
    return t.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const
{
    AffineTransform t = view ? view->transformToRoot() : AffineTransform();
    t = t.concat(transformToRoot().inverted());
    return t.apply(r);
}

// ---- touches

bool View::pointInside(Point p, const Event* /*event*/) const { return layer_.bounds().contains(p); }

bool View::isInteractionBlockedByAnimation() const
{
    for (auto& t : layer_.tracks_)
        if (t && t->group && !t->group->ended && !t->group->allowsInteraction)
            return true;
    const auto& tr = layer_.transition_;
    return tr && tr->group && !tr->group->ended && !tr->group->allowsInteraction;
}

bool View::isFadingIn() const
{
    const auto& track = layer_.tracks_[size_t(AnimatedProperty::Opacity)];
    if (!track || !track->group || track->group->ended || track->group->allowsInteraction)
        return false;
    const float* from = std::get_if<float>(&track->from);
    const float* to = std::get_if<float>(&track->to);
    return from && to && *to > *from;
}

View* View::hitTest(Point p, const Event* event)
{
    if (isHidden() || !userInteractionEnabled_)
        return nullptr;
    if (isInteractionBlockedByAnimation()) {
        // A screen coming or going (fading out already has alpha 0) still
        // stands over what is beneath it, and so does any view fading in: a
        // waiting overlay put up by a click covers that click's control at
        // once, not only once its fade has ended. It answers for the point,
        // and the window lets such a press act on nothing. A view in other
        // motion, or fading away, lets the point through.
        return (isScreen() || isFadingIn()) && pointInside(p, event) ? this : nullptr;
    }
    if (alpha() < 0.01f || !pointInside(p, event))
        return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View& s = **it;
        const AffineTransform toSuper = Layer::toSuperlayer(s.layer_.bounds(), s.layer_.position(),
                                                            s.layer_.anchorPoint(), s.layer_.affineTransform());
        if (!toSuper.isInvertible())
            continue;
        if (View* hit = s.hitTest(toSuper.inverted().apply(p), event))
            return hit;
    }
    return this;
}

Responder* View::nextResponder() const
{
    if (viewDelegate_)
        return viewDelegate_;
    return superview_;
}

// ---- gesture recognisers

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer || recognizer->view() == this)
        return;
    if (View* previous = recognizer->view())
        previous->removeGestureRecognizer(recognizer.get());
    gestureRecognizers_.push_back(recognizer);
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const std::shared_ptr<GestureRecognizer>& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end())
        return;
    // Kept alive until it has let go of this view.
    std::shared_ptr<GestureRecognizer> keep = *it;
    gestureRecognizers_.erase(it);
    keep->setView(nullptr);
}

// ---- drawing and layout

void View::appearanceChanged()
{
    contentVersion_ = g_nextVersion.fetch_add(1);
    markNeedsRender();
}

void View::invalidateSubtree()
{
    contentVersion_ = g_nextVersion.fetch_add(1);
    for (auto& s : subviews_)
        s->invalidateSubtree();
    markNeedsRender();
}

void View::setNeedsDisplay() { setNeedsDisplayInRect(layer_.bounds()); }

void View::setNeedsDisplayInRect(const Rect& rect)
{
    if (drawing_ == Drawing::Nothing)
        return;
    needsDisplay_ = true;
    needsDisplayRect_ = needsDisplayRect_.unionWith(rect);
    markNeedsRender();
}

void View::drawRect(const Rect& /*rect*/) { defaultDrawRectRan_ = true; }

void View::displayIfNeeded()
{
    if (drawing_ == Drawing::Nothing)
        return;
    const Rect b = layer_.bounds();
    const float s = contentScaleFactor_;
    const int w = int(std::ceil(b.width() * s - 1e-3)), h = int(std::ceil(b.height() * s - 1e-3));
    if (w <= 0 || h <= 0) {
        if (backing_) {
            backing_.reset();
            preparedBacking_.reset();
            appearanceChanged();
        }
        return;
    }
    Rect dirty = needsDisplayRect_;
    if (!backing_ || backing_->width() != w || backing_->height() != h) {
        auto created = gfx::BitmapContext::create(w, h, gfx::AlphaInfo::PremultipliedFirst);
        if (!created) {
            fnd::log("view drawing skipped: " + created.error().localizedDescription());
            return;
        }
        backing_ = created.value();
        preparedBacking_.reset();
        dirty = b;
    } else if (!needsDisplay_) {
        return;
    }
    needsDisplay_ = false;
    needsDisplayRect_ = Rect::null();
    dirty = dirty.intersection(b);
    if (dirty.isNull() || dirty.isEmpty())
        return;
    gfx::BitmapContext& ctx = *backing_;
    ctx.setBaseCTM(AffineTransform{s, 0, 0, -s, 0, Float(h)});
    ctx.saveGState();
    ctx.translateCTM(-b.origin.x, -b.origin.y);
    ctx.clipToRect(dirty);
    if (clearsContextBeforeDrawing_)
        ctx.clearRect(dirty);
    defaultDrawRectRan_ = false;
    gfx::pushContext(backing_);
    drawRect(dirty);
    gfx::popContext();
    ctx.restoreGState();
    if (defaultDrawRectRan_) {
        // Nothing of its own to draw: no backing store from now on.
        drawing_ = Drawing::Nothing;
        backing_.reset();
        preparedBacking_.reset();
        return;
    }
    // The clip kept drawing inside the dirty rectangle's pixels.
    const Rect changed((dirty.origin.x - b.origin.x) * s, (dirty.origin.y - b.origin.y) * s, dirty.size.width * s,
                       dirty.size.height * s);
    backingChanged_ = backingChanged_.unionWith(changed.integral());
    drawing_ = Drawing::Draws;
    appearanceChanged();
}

const gfx::PreparedBitmap* View::preparedBacking(const gfx::Bitmap& backing)
{
    if (preparedBacking_ && preparedBacking_->fits(backing)) {
        if (!backingChanged_.isNull())
            preparedBacking_->update(backing, backingChanged_);
    } else {
        preparedBacking_ = gfx::PreparedBitmap::make(backing);
    }
    backingChanged_ = Rect::null();
    return preparedBacking_.get();
}

void View::setNeedsLayout()
{
    needsLayout_ = true;
    markNeedsRender();
}

void View::layoutIfNeeded()
{
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    for (auto& s : std::vector<ViewRef>(subviews_))
        s->layoutIfNeeded();
}

void View::layoutSubviews() {}

Size View::sizeThatFits(Size /*size*/) const { return layer_.bounds().size; }

void View::sizeToFit()
{
    const Rect f = frame();
    const Size s = sizeThatFits(f.size);
    setFrame(Rect(f.origin, s));
}

}  // namespace ui
