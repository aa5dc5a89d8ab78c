#pragma once

#include "uikit/Touch.h"
#include "uikit/View.h"

#include "foundation/RunLoop.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class ScrollView;

// The scroll view's delegate (every message optional).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDragging(ScrollView& /*scrollView*/, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
    // An animated setContentOffset, scrollRectToVisible or zoom ended.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& /*scrollView*/) {}
    // The view that zooming scales; none (the default) means the scroll view does not zoom.
    virtual View* viewForZoomingInScrollView(ScrollView& /*scrollView*/) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView& /*scrollView*/, View* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndZooming(ScrollView& /*scrollView*/, View* /*view*/, Float /*scale*/) {}
};

// A view whose bounds origin (the content offset) moves over a larger content
// area: one finger drags it (with a rubber-band pull past the edges when it
// bounces), a flick keeps it moving and slowing down, paging stops it on whole
// pages, and two fingers zoom the delegate's zoomed view between the minimum
// and maximum scale, keeping the point between the fingers where it is.
//
// All motion runs on the main run loop's clock: a test that advances a manual
// clock sees the offset move and the end callbacks arrive at the due time.
class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = Rect());
    ~ScrollView() override;

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    EdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& inset) { scrollIndicatorInsets_ = inset; }

    // The offsets the content may rest at (inset included).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on);
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool on) { canCancelContentTouches_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontalIndicator_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVerticalIndicator_ = on; }
    // Points per second lost per second: the platform's normal (0.998 per
    // millisecond) and fast (0.99) rates.
    static constexpr Float kDecelerationRateNormal = 0.998f;
    static constexpr Float kDecelerationRateFast = 0.99f;
    Float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(Float rate);

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return motion_ && motion_->kind == Motion::Kind::Decelerate; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return false; }

    // ---- zoom
    Float zoomScale() const { return zoomScale_; }
    // The scale, clamped to the zoom range, about the middle of what is shown.
    // Both ways of zooming in code stop a running scroll, deceleration or
    // zoom animation first, which would otherwise carry the view away from it.
    void setZoomScale(Float scale);
    void setZoomScale(Float scale, bool animated);
    Float minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(Float scale);
    Float maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(Float scale);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }
    // Zooms so that the rectangle (in the zoomed view's own space) fills the view.
    void zoomToRect(const Rect& rect, bool animated);

    // Scrolls the least distance that shows the rectangle (content space).
    void scrollRectToVisible(const Rect& rect, bool animated);
    void flashScrollIndicators() {}

    // Stops any running scroll, deceleration or zoom animation where it is.
    void stopMotion();
    // True while some scroll view scrolls or zooms on its own (an animated
    // offset, a deceleration, a bounce); the test driver waits for them too.
    static bool hasRunningMotions();

    View* hitTest(Point p, const Event* event) override;
    // The wheel scrolls by lines (Shift or a sideways wheel across), clamped
    // at the ends without a bounce, a paging view by whole pages; a view
    // already at its end that way, or that cannot scroll that way, leaves
    // the turn to the view around it. Ctrl+wheel zooms a zooming content
    // about the pointer. Nothing is tapped.
    bool scrollWheel(const ScrollWheel& wheel) override;
    // A photo to frame under a window (the square maker) zooms with the
    // plain wheel too, as the editor's other photos do; a finger still pans it.
    void setWheelZooms(bool on) { wheelZooms_ = on; }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    // Distance a finger moves before the touch becomes a drag.
    static constexpr Float kDragThreshold = 10;
    // Seconds of the animated scrolls, the page snap and the bounce back.
    static constexpr double kScrollAnimationDuration = 0.3;
    // Seconds between two steps of a running motion.
    static constexpr double kMotionStep = 1.0 / 60;
    // Points one line of a wheel scrolls.
    static constexpr Float kWheelLine = 20;

protected:
    // Hooks for subclasses (the table view).
    virtual void didScroll() {}
    // A touch that never became a drag ended: a tap at `p` (bounds space).
    virtual void tapped(Point /*p*/, const Touch& /*touch*/, const Event& /*event*/) {}
    // Where a flick released with this velocity (points per second) comes to rest.
    virtual Point restingOffset(Point projected, Point velocity) const;
    // A touch began at this point; true when the subclass takes it over
    // (the scroll view then neither drags nor reports a tap).
    virtual bool touchBeganHook(Point /*p*/, const Touch& /*touch*/, const Event& /*event*/) { return false; }
    virtual void touchMovedHook(Point /*p*/, const Touch& /*touch*/, const Event& /*event*/) {}
    virtual void touchEndedHook(Point /*p*/, const Touch& /*touch*/, const Event& /*event*/, bool /*cancelled*/) {}
    // The drag began (the finger moved past the threshold).
    virtual void dragBegan() {}
    // While a drag is under way, a chance to claim it for something else (a
    // swipe across a row); true ends the scrolling part of the drag.
    virtual bool claimDrag(Point /*start*/, Point /*now*/) { return false; }

    // The offset clamped to the content's range.
    Point clampedOffset(Point p) const;
    View* zoomView();

private:
    struct Motion {
        enum class Kind { Animate, Decelerate } kind = Kind::Animate;
        double start = 0;
        double duration = 0;
        Point from, to;
        Float fromScale = 1, toScale = 1;
        bool zoom = false;
        // Deceleration: per-axis initial velocity and time constant.
        double tau = 0.5;
        double norm = 1;  // 1 - e^(-duration / tau)
        ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
        bool callsEndDecelerating = false;
        bool callsEndScrollingAnimation = false;
        bool callsEndZooming = false;
        fnd::RunLoop::CallId stepCall = 0;
    };
    void startMotion(Motion motion);
    void stepMotion();
    void finishMotion();
    void applyZoom(Float scale, Point offset);
    // Zooms to `scale`, clamped to the zoom range, with `centre` (a point of
    // the zoomed view's own space) as near the middle as the content allows;
    // stops a running motion first. What setZoomScale and zoomToRect share.
    void zoomAround(Point centre, Float scale, bool animated);
    void settle(Point velocity);
    void notifyDidScroll();
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point velocityNow() const;
    void trackedTouchesChanged(const Event& event);
    // Where a wheel's lines take the offset on one axis.
    Float wheelTarget(Float offset, Float lines, Float lo, Float hi, Float page) const;
    bool wheelZoom(const ScrollWheel& wheel);

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_, scrollIndicatorInsets_;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool pagingEnabled_ = false;
    bool directionalLock_ = false;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    Float decelerationRate_ = kDecelerationRateNormal;
    Float zoomScale_ = 1, minimumZoomScale_ = 1, maximumZoomScale_ = 1;
    bool bouncesZoom_ = true;
    bool wheelZooms_ = false;

    std::optional<Motion> motion_;

    // Touch tracking (window coordinates of the touches as last seen).
    std::vector<std::weak_ptr<Touch>> fingers_;
    std::vector<Touch*> liveFingers();
    bool tracking_ = false;
    bool dragging_ = false;
    bool claimed_ = false;      // a subclass took the touch over
    bool dragClaimed_ = false;  // a subclass claimed the drag
    bool zooming_ = false;
    bool hadPinch_ = false;
    Point touchStart_;        // bounds space of the first finger at touch down, minus offset (viewport)
    Point dragAnchorOffset_;  // offset when the drag began
    Point dragAnchorFinger_;  // viewport location of the finger when the drag began
    Point unclampedOffset_;   // offset the finger asks for, before the rubber band
    struct Sample {
        double time;
        Point offset;
    };
    std::vector<Sample> samples_;
    // Pinch state: the content point (unscaled zoom view space) under the fingers' midpoint.
    Point pinchContentPoint_;
    Float pinchStartDistance_ = 0;
    Float pinchStartScale_ = 1;
};

}  // namespace ui
