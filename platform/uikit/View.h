#pragma once

#include "uikit/Layer.h"
#include "uikit/Responder.h"
#include "uikit/Types.h"

#include "graphics/BitmapContext.h"
#include "graphics/PreparedBitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

using ViewRef = std::shared_ptr<class View>;

// A rectangle of the screen that draws itself and receives touches: the
// platform's view. Parents own their subviews; the superview link is a plain
// pointer because a view is always removed from its superview's list before
// the superview goes away.
//
// Views live on the main thread and are made with std::make_shared.
class View : public Responder {
public:
    explicit View(const Rect& frame = Rect());
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // ---- geometry (model values; see Layer for the meaning)
    Rect frame() const { return layer_.frame(); }
    void setFrame(const Rect& frame);
    Rect bounds() const { return layer_.bounds(); }
    void setBounds(const Rect& bounds);
    // Runs at once, with the old size, whenever a change of the frame or the
    // bounds changes the view's size: how an owner follows the size without
    // a subclass hook. One handler; setting another replaces it.
    using FrameSizeChangeHandler = std::function<void(Size oldSize)>;
    void setFrameSizeChangeHandler(FrameSizeChangeHandler handler) { frameSizeChanged_ = std::move(handler); }
    Point center() const { return layer_.position(); }
    void setCenter(Point center);
    // Virtual: an alert moves its box, not the dimming that covers the window.
    virtual AffineTransform transform() const { return layer_.affineTransform(); }
    virtual void setTransform(const AffineTransform& t);
    float alpha() const { return layer_.opacity(); }
    void setAlpha(float alpha);
    bool isHidden() const { return layer_.isHidden(); }
    void setHidden(bool hidden);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    View* viewWithTag(int tag) const;

    Color backgroundColor() const { return layer_.backgroundColor(); }
    void setBackgroundColor(const Color& c) { layer_.setBackgroundColor(c); }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool on) { layer_.setMasksToBounds(on); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    float contentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(float scale);
    // Whether drawing clears the dirty area first (the platform's default YES).
    bool clearsContextBeforeDrawing() const { return clearsContextBeforeDrawing_; }
    void setClearsContextBeforeDrawing(bool on) { clearsContextBeforeDrawing_ = on; }

    // A layer over the screens beneath it (an alert, a popover, a presented
    // screen): while it is the front-most one shown, keys go to it and to
    // what lies inside it, never beneath (Window::sendKey).
    bool isModalLayer() const { return modalLayer_; }
    void setModalLayer(bool on) { modalLayer_ = on; }

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool on) { multipleTouchEnabled_ = on; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool on) { exclusiveTouch_ = on; }

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // What assistive technology (and the test driver) calls the view.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    // ---- hierarchy
    View* superview() const { return superview_; }
    const std::vector<ViewRef>& subviews() const { return subviews_; }
    // The window the view is in, or null.
    Window* window() const;
    // Adds on top (a view already elsewhere is moved; one already here goes to the front).
    void addSubview(const ViewRef& view);
    void insertSubview(const ViewRef& view, size_t index);
    void insertSubviewAbove(const ViewRef& view, const View* sibling);
    void insertSubviewBelow(const ViewRef& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviewAtIndex(size_t a, size_t b);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;

    // ---- coordinates (a null view means the window's space)
    Point convertPointToView(Point p, const View* view) const;
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;
    // Maps this view's space into its window's (or root view's) space.
    AffineTransform transformToRoot() const;

    // ---- touches
    // The deepest visible, interactive descendant containing the point (in
    // this view's space), or null. Hidden views, views with alpha below 0.01
    // and views with interaction off are skipped with their subtrees, and so
    // are views an animation blocks, but for a screen (isScreen) and a view
    // fading in (isFadingIn): that one answers itself, whatever its alpha,
    // so that nothing beneath it takes the point during its transition (a
    // waiting overlay covers the control that put it up from the start).
    virtual View* hitTest(Point p, const Event* event);
    // A view that stands for a whole screen: a modal layer or a controller's view.
    bool isScreen() const { return modalLayer_ || viewDelegate_ != nullptr; }
    virtual bool pointInside(Point p, const Event* event) const;

    Responder* nextResponder() const override;

    // ---- gesture recognisers (owned by the view; a recogniser added to
    // another view moves there)
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // ---- drawing and layout
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    // Draws the view's own content into the current context (user space is
    // the view's bounds space, y down). The base version draws nothing and
    // tells the compositor that the view has no drawn content; a subclass
    // that draws must not call it.
    virtual void drawRect(const Rect& rect);
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}
    // Called by interface builders once a view and its outlets are set up.
    virtual void awakeFromNib() {}

    // ---- animations (the platform's class methods; see Animation.cpp)
    static void beginAnimations(const std::string& animationID = {}, void* context = nullptr);
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(ViewAnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool on);
    // The delegate is held weakly; it must be owned by a shared pointer.
    static void setAnimationDelegate(Responder* delegate);
    // A member of the delegate's class called when the animation stops, with
    // the animation's name, whether it ran to its end, and its context.
    template <class T>
    static void setAnimationDidStopSelector(void (T::*selector)(const std::string&, bool, void*))
    {
        setAnimationDidStopCall([selector](Responder* d, const std::string& id, bool finished, void* context) {
            if (auto* t = dynamic_cast<T*>(d))
                (t->*selector)(id, finished, context);
        });
    }
    template <class T>
    static void setAnimationWillStartSelector(void (T::*selector)(const std::string&, void*))
    {
        setAnimationWillStartCall([selector](Responder* d, const std::string& id, void* context) {
            if (auto* t = dynamic_cast<T*>(d))
                (t->*selector)(id, context);
        });
    }
    using DidStopCall = std::function<void(Responder* delegate, const std::string&, bool, void*)>;
    using WillStartCall = std::function<void(Responder* delegate, const std::string&, void*)>;
    static void setAnimationDidStopCall(DidStopCall call);
    static void setAnimationWillStartCall(WillStartCall call);
    // A flip or curl of `view` for the animation being built: the view's old
    // look turns away while its new look turns in.
    static void setAnimationTransition(ViewAnimationTransition transition, View* view, bool cache);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    static void animate(double duration, double delay, unsigned options, const Animations& animations,
                        Completion completion = {});
    static void animate(double duration, const Animations& animations, Completion completion = {});
    // Changes `view` inside `animations` with a transition of `options`
    // (cross-dissolve, flips, ...).
    static void transition(View* view, double duration, unsigned options, const Animations& animations,
                           Completion completion = {});
    // Replaces `from` by `to` in from's superview with a transition.
    static void transitionFromView(const ViewRef& from, const ViewRef& to, double duration, unsigned options,
                                   Completion completion = {});

    // ---- for the compositor, the window and the view controllers
    uint64_t identity() const { return identity_; }
    uint64_t contentVersion() const { return contentVersion_; }
    // Bumps the content version of the view and its subtree (they must be
    // composited again even though their geometry did not change).
    void invalidateSubtree();
    // The view controller whose root view this is (null for other views).
    ViewController* viewDelegate() const { return viewDelegate_; }
    void setViewDelegate(ViewController* controller) { viewDelegate_ = controller; }
    // True while an animation that blocks interaction moves this view.
    bool isInteractionBlockedByAnimation() const;
    // True while such an animation raises this view's alpha: it is coming in
    // over what lies beneath it.
    bool isFadingIn() const;

private:
    friend class Layer;
    friend class Compositor;
    friend class Window;

    void detachFromSuperview();
    void setSuperview(View* superview);
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool before);
    void boundsSizeChanged(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);
    void appearanceChanged();
    // Runs drawRect into the backing store when something asked for it.
    void displayIfNeeded();
    // The backing store in the drawing engine's layout, with what drawRect
    // changed since the last call converted (only that); null without a
    // backing store or when memory runs out. `backing` wraps backing_.
    const gfx::PreparedBitmap* preparedBacking(const gfx::Bitmap& backing);

    Layer layer_;
    View* superview_ = nullptr;  // the superview owns this view and clears the link when it lets go
    std::vector<ViewRef> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    ViewController* viewDelegate_ = nullptr;  // the controller owns its view and clears this when it goes
    int tag_ = 0;
    bool opaque_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    float contentScaleFactor_;
    bool clearsContextBeforeDrawing_ = true;
    bool userInteractionEnabled_ = true;
    bool modalLayer_ = false;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    std::string accessibilityLabel_;
    FrameSizeChangeHandler frameSizeChanged_;

    const uint64_t identity_;
    uint64_t contentVersion_ = 0;

    // Drawn content.
    enum class Drawing { Unknown, Draws, Nothing };
    Drawing drawing_ = Drawing::Unknown;
    bool defaultDrawRectRan_ = false;
    gfx::BitmapContextRef backing_;
    // The compositor draws the backing store every frame the view is in: a
    // copy kept in the drawing engine's layout spares converting it each
    // time. `backingChanged_` is what drawing changed since (pixels, y down).
    std::unique_ptr<gfx::PreparedBitmap> preparedBacking_;
    Rect backingChanged_ = Rect::null();
    Rect needsDisplayRect_ = Rect::null();
    bool needsDisplay_ = true;
};

}  // namespace ui
