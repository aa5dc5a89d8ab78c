#include "uikit/ScrollView.h"

#include "uikit/Animator.h"
#include "uikit/Control.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
Float clampf(Float v, Float lo, Float hi) { return std::max(lo, std::min(v, hi)); }
// The rubber band: past the edge the content follows the finger at half speed.
Float rubberBand(Float v, Float lo, Float hi)
{
    if (v < lo)
        return lo - (lo - v) / 2;
    if (v > hi)
        return hi + (v - hi) / 2;
    return v;
}
double now() { return Animator::instance().now(); }
// Scroll views moving on their own (main thread only).
int g_runningMotions = 0;
}  // namespace

bool ScrollView::hasRunningMotions() { return g_runningMotions > 0; }

ScrollView::ScrollView(const Rect& frame) : View(frame)
{
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
}

ScrollView::~ScrollView() { stopMotion(); }

// ---- offsets

Point ScrollView::minimumContentOffset() const { return Point{-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const
{
    const Rect b = bounds();
    const Point lo = minimumContentOffset();
    return Point{std::max(lo.x, contentSize_.width + contentInset_.right - b.width()),
                 std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height())};
}

Point ScrollView::clampedOffset(Point p) const
{
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return Point{clampf(p.x, lo.x, hi.x), clampf(p.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const
{
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const
{
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::notifyDidScroll()
{
    didScroll();
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset)
{
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
        return;
    const Rect b = bounds();
    if (b.origin == offset)
        return;
    setBounds(Rect(offset, b.size));
    notifyDidScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    stopMotion();
    if (!animated || !Animator::instance().enabled()) {
        setContentOffset(offset);
        return;
    }
    Motion m;
    m.from = contentOffset();
    m.to = offset;
    m.duration = kScrollAnimationDuration;
    m.callsEndScrollingAnimation = true;
    startMotion(m);
}

void ScrollView::setContentSize(Size size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        return;
    contentSize_ = Size{std::max<Float>(0, size.width), std::max<Float>(0, size.height)};
}

void ScrollView::setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }

void ScrollView::setScrollEnabled(bool on)
{
    scrollEnabled_ = on;
    if (!on && dragging_) {
        dragging_ = false;
        setContentOffset(clampedOffset(contentOffset()));
    }
}

void ScrollView::setDecelerationRate(Float rate)
{
    if (rate > 0 && rate < 1)
        decelerationRate_ = rate;
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    if (rect.isNull())
        return;
    const Rect r = rect.standardized();
    const Rect b = bounds();
    Point o = b.origin;
    // The least move on each axis; a rectangle larger than the view shows its start.
    if (r.maxX() > o.x + b.width())
        o.x = r.maxX() - b.width();
    if (r.minX() < o.x)
        o.x = r.minX();
    if (r.maxY() > o.y + b.height())
        o.y = r.maxY() - b.height();
    if (r.minY() < o.y)
        o.y = r.minY();
    o = clampedOffset(o);
    if (o == b.origin)
        return;
    setContentOffset(o, animated);
}

// ---- zoom

View* ScrollView::zoomView()
{
    auto d = delegate();
    if (!d)
        return nullptr;
    View* v = d->viewForZoomingInScrollView(*this);
    return v && v->isDescendantOfView(this) && v != this ? v : nullptr;
}

void ScrollView::setMinimumZoomScale(Float scale)
{
    if (scale > 0 && std::isfinite(scale))
        minimumZoomScale_ = scale;
}

void ScrollView::setMaximumZoomScale(Float scale)
{
    if (scale > 0 && std::isfinite(scale))
        maximumZoomScale_ = scale;
}

void ScrollView::applyZoom(Float scale, Point offset)
{
    View* zv = zoomView();
    if (!zv || !(scale > 0))
        return;
    const bool changed = scale != zoomScale_;
    zoomScale_ = scale;
    // The zoomed view keeps its bounds and is scaled by its transform; its
    // scaled frame starts at the content's origin and is the content size.
    zv->setTransform(AffineTransform::makeScale(scale, scale));
    const Size s = zv->bounds().size;
    const Point anchor = zv->layer().anchorPoint();
    zv->setCenter(Point{anchor.x * s.width * scale, anchor.y * s.height * scale});
    contentSize_ = Size{s.width * scale, s.height * scale};
    const Rect b = bounds();
    if (!(b.origin == offset)) {
        setBounds(Rect(offset, b.size));
        notifyDidScroll();
    }
    if (changed)
        if (auto d = delegate())
            d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(Float scale) { setZoomScale(scale, false); }

void ScrollView::setZoomScale(Float scale, bool animated)
{
    // The centre of what is shown stays in the centre.
    const Rect b = bounds();
    zoomAround(Point{b.midX() / zoomScale_, b.midY() / zoomScale_}, scale, animated);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated)
{
    if (rect.isEmpty())
        return;
    const Rect r = rect.standardized();
    const Rect b = bounds();
    zoomAround(Point{r.midX(), r.midY()}, std::min(b.width() / r.width(), b.height() / r.height()), animated);
}

void ScrollView::zoomAround(Point centre, Float scale, bool animated)
{
    View* zv = zoomView();
    if (!zv || !std::isfinite(scale))
        return;
    scale = clampf(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    // A zoom set in code takes over from whatever moves the view: a
    // deceleration or an earlier zoom animation left running would go on
    // moving the offset or the scale away from the one asked for.
    stopMotion();
    const Rect b = bounds();
    const Size s = zv->bounds().size;
    Point o{centre.x * scale - b.width() / 2, centre.y * scale - b.height() / 2};
    const Size oldContent = contentSize_;
    contentSize_ = Size{s.width * scale, s.height * scale};
    o = clampedOffset(o);
    contentSize_ = oldContent;
    if (!animated || !Animator::instance().enabled()) {
        applyZoom(scale, o);
        return;
    }
    Motion m;
    m.zoom = true;
    m.from = b.origin;
    m.to = o;
    m.fromScale = zoomScale_;
    m.toScale = scale;
    m.duration = kScrollAnimationDuration;
    m.callsEndScrollingAnimation = true;
    m.callsEndZooming = true;
    startMotion(m);
}

// ---- motion on the run loop's clock

void ScrollView::startMotion(Motion motion)
{
    stopMotion();
    motion.start = now();
    motion_ = motion;
    ++g_runningMotions;
    stepMotion();
}

void ScrollView::stopMotion()
{
    if (!motion_)
        return;
    if (motion_->stepCall)
        fnd::RunLoop::main().cancelPerform(motion_->stepCall);
    motion_.reset();
    --g_runningMotions;
}

void ScrollView::stepMotion()
{
    if (!motion_)
        return;
    Motion& m = *motion_;
    m.stepCall = 0;
    const double t = now() - m.start;
    if (t >= m.duration) {
        if (m.zoom)
            applyZoom(m.toScale, m.to);
        else
            setContentOffset(m.to);
        finishMotion();
        return;
    }
    double f;
    if (m.kind == Motion::Kind::Decelerate)
        f = (1 - std::exp(-t / m.tau)) / m.norm;
    else
        f = easeCurve(m.curve, t / m.duration);
    const Point o{Float(m.from.x + (m.to.x - m.from.x) * f), Float(m.from.y + (m.to.y - m.from.y) * f)};
    if (m.zoom)
        applyZoom(Float(m.fromScale + (m.toScale - m.fromScale) * f), o);
    else
        setContentOffset(o);
    // The step may have stopped or replaced the motion (a delegate call).
    if (!motion_ || &*motion_ != &m || motion_->stepCall)
        return;
    motion_->stepCall = fnd::RunLoop::main().performAfterDelay(kMotionStep, weakSelf<ScrollView>(),
                                                               [](ScrollView& view) { view.stepMotion(); });
}

void ScrollView::finishMotion()
{
    if (!motion_)
        return;
    const Motion m = *motion_;
    motion_.reset();
    --g_runningMotions;
    auto keep = weak_from_this().lock();
    auto d = delegate();
    if (!d)
        return;
    if (m.callsEndZooming)
        d->scrollViewDidEndZooming(*this, zoomView(), zoomScale_);
    if (m.callsEndDecelerating)
        d->scrollViewDidEndDecelerating(*this);
    if (m.callsEndScrollingAnimation)
        d->scrollViewDidEndScrollingAnimation(*this);
}

Point ScrollView::restingOffset(Point projected, Point /*velocity*/) const { return projected; }

void ScrollView::settle(Point velocity)
{
    const Point o = contentOffset();
    const Point clamped = clampedOffset(o);
    Motion m;
    m.callsEndDecelerating = true;
    bool moves = false;
    if (pagingEnabled_) {
        const Rect b = bounds();
        auto page = [](Float offset, Float size, Float v, Float lo) {
            if (size <= 0)
                return offset;
            const Float rel = (offset - lo) / size;
            Float target = std::round(rel);
            if (v > 200)
                target = std::ceil(rel - 0.001f);
            else if (v < -200)
                target = std::floor(rel + 0.001f);
            return lo + target * size;
        };
        const Point lo = minimumContentOffset();
        m.to = clampedOffset(Point{page(o.x, b.width(), velocity.x, lo.x), page(o.y, b.height(), velocity.y, lo.y)});
        m.from = o;
        m.duration = kScrollAnimationDuration;
        m.curve = ViewAnimationCurve::EaseOut;
        m.kind = Motion::Kind::Decelerate;
        m.tau = kScrollAnimationDuration / 4;
        m.norm = 1 - std::exp(-m.duration / m.tau);
        moves = !(m.to == o);
    } else if (!(clamped == o)) {
        // Pulled past an edge: spring back.
        m.from = o;
        m.to = clamped;
        m.kind = Motion::Kind::Decelerate;
        m.duration = kScrollAnimationDuration;
        m.tau = kScrollAnimationDuration / 4;
        m.norm = 1 - std::exp(-m.duration / m.tau);
        moves = true;
    } else {
        const double speed = std::hypot(velocity.x, velocity.y);
        if (speed > 20) {
            // Speed falls by the deceleration rate each millisecond; the
            // content comes to rest where that decay takes it (at an edge at most).
            m.tau = -1.0 / (1000.0 * std::log(double(decelerationRate_)));
            m.duration = std::max(0.05, m.tau * std::log(speed / 5.0));
            m.norm = 1 - std::exp(-m.duration / m.tau);
            const Point projected{Float(o.x + velocity.x * m.tau * m.norm), Float(o.y + velocity.y * m.tau * m.norm)};
            m.from = o;
            m.to = clampedOffset(restingOffset(projected, velocity));
            if (!canScrollHorizontally())
                m.to.x = o.x;
            if (!canScrollVertically())
                m.to.y = o.y;
            m.kind = Motion::Kind::Decelerate;
            moves = !(m.to == o);
        }
    }
    auto d = delegate();
    if (d)
        d->scrollViewDidEndDragging(*this, moves);
    if (!moves)
        return;
    if (d)
        d->scrollViewWillBeginDecelerating(*this);
    startMotion(m);
}

// ---- the wheel

Float ScrollView::wheelTarget(Float offset, Float lines, Float lo, Float hi, Float page) const
{
    if (lines == 0 || hi <= lo)
        return offset;
    if (!pagingEnabled_ || page <= 0)
        return clampf(offset + lines * kWheelLine, lo, hi);
    // A paging view turns a page at a time, to the next page's start that way.
    const Float at = (offset - lo) / page;
    const Float next = lines > 0 ? std::floor(at + 0.001f) + 1 : std::ceil(at - 0.001f) - 1;
    return clampf(lo + next * page, lo, hi);
}

bool ScrollView::scrollWheel(const ScrollWheel& wheel)
{
    if (wheel.isZoom() || wheelZooms_)
        return wheelZoom(wheel);
    if (!scrollEnabled_ || tracking_)
        return false;
    const Point o = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    const Rect b = bounds();
    const Point to{wheelTarget(o.x, wheel.x, lo.x, hi.x, b.width()), wheelTarget(o.y, wheel.y, lo.y, hi.y, b.height())};
    if (to == o)
        return false;
    stopMotion();
    setContentOffset(to);
    return true;
}

bool ScrollView::wheelZoom(const ScrollWheel& wheel)
{
    View* zv = zoomView();
    const Float hi = std::max(minimumZoomScale_, maximumZoomScale_);
    if (!zv || maximumZoomScale_ <= minimumZoomScale_ || tracking_)
        return false;
    const Float scale = clampf(zoomScale_ * wheel.zoomFactor(), minimumZoomScale_, hi);
    if (scale == zoomScale_)
        return false;
    stopMotion();
    // The content point under the pointer stays under it.
    const Point p = convertPointFromView(wheel.location, nullptr);
    const Point o = contentOffset();
    const Point viewport{p.x - o.x, p.y - o.y};
    const Point content{p.x / zoomScale_, p.y / zoomScale_};
    const Size oldContent = contentSize_, s = zv->bounds().size;
    contentSize_ = Size{s.width * scale, s.height * scale};
    const Point to = clampedOffset(Point{content.x * scale - viewport.x, content.y * scale - viewport.y});
    contentSize_ = oldContent;
    auto d = delegate();
    if (d)
        d->scrollViewWillBeginZooming(*this, zv);
    applyZoom(scale, to);
    if (d)
        d->scrollViewDidEndZooming(*this, zoomView(), zoomScale_);
    return true;
}

// ---- touches

View* ScrollView::hitTest(Point p, const Event* event)
{
    View* hit = View::hitTest(p, event);
    if (!hit || hit == this || dynamic_cast<Control*>(hit))
        return hit;
    // A second finger on the content joins the first one here (a pinch), and
    // a zoomable content is zoomed and dragged by the scroll view itself.
    View* zv = zoomView();
    const bool zoomable = zv && maximumZoomScale_ > minimumZoomScale_ && hit->isDescendantOfView(zv);
    if (zoomable || (!liveFingers().empty() && hit->isDescendantOfView(this)))
        return this;
    return hit;
}

std::vector<Touch*> ScrollView::liveFingers()
{
    std::vector<Touch*> out;
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const std::weak_ptr<Touch>& w) {
                                      auto t = w.lock();
                                      return !t || t->phase() == TouchPhase::Ended ||
                                          t->phase() == TouchPhase::Cancelled;
                                  }),
                   fingers_.end());
    for (auto& w : fingers_)
        out.push_back(w.lock().get());
    return out;
}

Point ScrollView::velocityNow() const
{
    if (samples_.size() < 2)
        return Point{};
    const double t1 = samples_.back().time;
    size_t i = 0;
    while (i + 1 < samples_.size() && t1 - samples_[i].time > 0.1)
        ++i;
    const double dt = t1 - samples_[i].time;
    if (dt <= 1e-6)
        return Point{};
    return Point{Float((samples_.back().offset.x - samples_[i].offset.x) / dt),
                 Float((samples_.back().offset.y - samples_[i].offset.y) / dt)};
}

void ScrollView::touchesBegan(const TouchSet& touches, const Event& event)
{
    const bool first = liveFingers().empty();
    for (auto& t : touches)
        if (std::none_of(fingers_.begin(), fingers_.end(), [&](auto& w) { return w.lock() == t; }))
            fingers_.push_back(t);
    auto fingers = liveFingers();
    if (first && !fingers.empty()) {
        const bool wasMoving = motion_.has_value();
        stopMotion();
        tracking_ = true;
        dragging_ = false;
        dragClaimed_ = false;
        hadPinch_ = wasMoving;  // a touch that catches moving content is not a tap
        samples_.clear();
        Touch& t = *fingers.front();
        const Point p = t.locationInView(this);
        touchStart_ = Point{p.x - contentOffset().x, p.y - contentOffset().y};
        claimed_ = !wasMoving && touchBeganHook(p, t, event);
    }
    View* zv = zoomView();
    if (fingers.size() >= 2 && !zooming_ && !claimed_ && zv && maximumZoomScale_ > minimumZoomScale_) {
        zooming_ = true;
        hadPinch_ = true;
        if (dragging_) {
            dragging_ = false;
            if (auto d = delegate())
                d->scrollViewDidEndDragging(*this, false);
        }
        if (auto d = delegate())
            d->scrollViewWillBeginZooming(*this, zv);
        const Point a = fingers[0]->locationInView(this), b = fingers[1]->locationInView(this);
        const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        pinchContentPoint_ = Point{mid.x / zoomScale_, mid.y / zoomScale_};
        pinchStartDistance_ = distance(a, b);
        pinchStartScale_ = zoomScale_;
    }
}

void ScrollView::touchesMoved(const TouchSet& touches, const Event& event)
{
    auto fingers = liveFingers();
    if (fingers.empty())
        return;
    if (zooming_) {
        if (fingers.size() < 2 || pinchStartDistance_ <= 0)
            return;
        const Point o = contentOffset();
        const Point a = fingers[0]->locationInView(this), b = fingers[1]->locationInView(this);
        // Viewport position of the midpoint (independent of the offset).
        const Point mid{(a.x + b.x) / 2 - o.x, (a.y + b.y) / 2 - o.y};
        const Float hi = std::max(minimumZoomScale_, maximumZoomScale_);
        const Float scale = clampf(pinchStartScale_ * distance(a, b) / pinchStartDistance_, minimumZoomScale_, hi);
        // The content point that was under the fingers stays under them.
        applyZoom(scale, Point{pinchContentPoint_.x * scale - mid.x, pinchContentPoint_.y * scale - mid.y});
        return;
    }
    Touch& t = *fingers.front();
    if (!touches.contains(&t))
        return;
    const Point p = t.locationInView(this);
    if (claimed_) {
        touchMovedHook(p, t, event);
        return;
    }
    const Point o = contentOffset();
    const Point viewport{p.x - o.x, p.y - o.y};
    if (!dragging_) {
        if (!scrollEnabled_ || distance(viewport, touchStart_) < kDragThreshold)
            return;
        dragging_ = true;
        dragAnchorOffset_ = o;
        dragAnchorFinger_ = touchStart_;  // the content follows the finger from where it went down
        dragBegan();
        if (auto d = delegate())
            d->scrollViewWillBeginDragging(*this);
    }
    if (dragClaimed_) {
        touchMovedHook(p, t, event);
        return;
    }
    if (claimDrag(touchStart_, viewport)) {
        dragClaimed_ = true;
        return;
    }
    Point want{dragAnchorOffset_.x - (viewport.x - dragAnchorFinger_.x),
               dragAnchorOffset_.y - (viewport.y - dragAnchorFinger_.y)};
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    if (!canScrollHorizontally())
        want.x = o.x;
    else
        want.x = bounces_ ? rubberBand(want.x, lo.x, hi.x) : clampf(want.x, lo.x, hi.x);
    if (!canScrollVertically())
        want.y = o.y;
    else
        want.y = bounces_ ? rubberBand(want.y, lo.y, hi.y) : clampf(want.y, lo.y, hi.y);
    setContentOffset(want);
    samples_.push_back({now(), want});
    if (samples_.size() > 16)
        samples_.erase(samples_.begin());
}

void ScrollView::touchesEnded(const TouchSet& touches, const Event& event)
{
    Touch* t = touches.anyObject();
    auto fingers = liveFingers();
    if (zooming_ && fingers.size() < 2) {
        zooming_ = false;
        if (auto d = delegate())
            d->scrollViewDidEndZooming(*this, zoomView(), zoomScale_);
        if (fingers.empty()) {
            tracking_ = false;
            settle(Point{});
        }
        return;
    }
    if (!fingers.empty() || !t)
        return;
    tracking_ = false;
    const Point p = t->locationInView(this);
    if (claimed_ || dragClaimed_) {
        claimed_ = dragClaimed_ = false;
        dragging_ = false;
        touchEndedHook(p, *t, event, false);
        return;
    }
    if (dragging_) {
        dragging_ = false;
        settle(velocityNow());
        return;
    }
    if (!hadPinch_)
        tapped(p, *t, event);
    hadPinch_ = false;
}

void ScrollView::touchesCancelled(const TouchSet& touches, const Event& event)
{
    Touch* t = touches.anyObject();
    auto fingers = liveFingers();
    if (!fingers.empty())
        return;
    tracking_ = false;
    zooming_ = false;
    hadPinch_ = false;
    if ((claimed_ || dragClaimed_) && t) {
        claimed_ = dragClaimed_ = false;
        dragging_ = false;
        touchEndedHook(t->locationInView(this), *t, event, true);
        return;
    }
    claimed_ = dragClaimed_ = false;
    if (dragging_) {
        dragging_ = false;
        settle(Point{});
    } else if (!(clampedOffset(contentOffset()) == contentOffset())) {
        settle(Point{});
    }
}

}  // namespace ui
