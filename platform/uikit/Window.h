#pragma once

#include "uikit/Compositor.h"
#include "uikit/GestureTracker.h"
#include "uikit/Touch.h"
#include "uikit/View.h"

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"

#include <map>
#include <memory>
#include <vector>

namespace ui {

class ViewController;

// One raw finger report from a front end (or a test driver), in window points.
struct TouchInput {
    int64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    Point location;
};

// The screen-sized root of a view tree: shows its root view controller's
// view, turns raw input into touch, motion and key events for its views, and
// renders the tree into its ARGB surface (only what changed since the last
// frame is drawn again).
class Window : public View {
public:
    explicit Window(const Rect& frame);
    ~Window() override;

    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    Responder* nextResponder() const override;

    // ---- input
    // One event of changed touches (one or more fingers). A press acts on
    // nothing when it lands on a screen during its transition or on a view
    // fading in (View::isFadingIn: a waiting overlay), or when it
    // follows a click within kMultiTapInterval and kMultiTapDistance and the
    // screen that click landed on has gone from that place since (closed,
    // or covered by one that appeared): the rest of a double click never
    // presses a screen the user did not aim at. A release on a view that has
    // left the window cancels its touch.
    void sendTouches(const std::vector<TouchInput>& inputs);
    // Cancels every touch in progress (the front end lost the pointer).
    void cancelAllTouches();
    size_t activeTouchCount() const { return touches_.size(); }
    // A shake: motion began and ended, to the first responder.
    void sendMotion(EventSubtype motion);
    // A key, for the front-most modal layer (the window itself without one):
    // offered to the first responder when it lies inside that layer (else to
    // the layer, or to the root controller's view), then along its next
    // responders up to the layer and the layer's controller, never beneath.
    // A key nobody took then presses the layer's control of that key
    // equivalent (in a modal layer, also its button titled "Cancel" or
    // "Close" for Escape); Escape nothing takes closes a popover as a touch
    // outside would. Ctrl+Q, whatever is in front, terminates the
    // application as closing the window does. True when something took the
    // key.
    bool sendKey(const KeyPress& key);
    // Typed text, for a first responder inside the front-most layer only.
    void sendText(const std::string& text);
    // A wheel turn, offered to the view under the pointer and then to its
    // superviews, each followed by the controller whose view it is: the
    // innermost one that can scroll or zoom that way takes it. Nothing while
    // a touch is down. True when something scrolled or zoomed.
    bool sendScrollWheel(const ScrollWheel& wheel);
    // The front-most modal layer shown (see View::setModalLayer), or null.
    View* frontModalLayer();

    // ---- rendering
    // True when the next render would change pixels (something changed or an
    // animation runs).
    bool needsRender() const;
    // Brings the surface up to date; returns the pixel rectangles redrawn.
    std::vector<Rect> render();
    // Drops the previous frame so the next render redraws everything.
    void invalidateSurface();
    // The surface: (width * scale) x (height * scale) pixels, A R G B bytes.
    const gfx::BitmapContextRef& surface() const { return surface_; }
    // The current frame as an image (renders first when needed).
    gfx::ImageRef snapshotImage();

    // Seconds within which a second tap at about the same place counts as a double tap.
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr Float kMultiTapDistance = 25;

private:
    // True when a new press on `hit` at `location` must act on nothing: it
    // lands on a screen in its transition or a view fading in, or it is the next click of a
    // quick series whose first click's screen has gone from that place.
    bool dropsPress(View& hit, Point location, double now);
    // The screen a view belongs to: its nearest modal layer or controller's
    // view (the window itself for neither).
    View* screenOf(View& view);
    // To the touches' recognisers, then to their views.
    void deliver(TouchPhase phase, const std::vector<TouchRef>& touches, const Event& event);
    void deliverToViews(TouchPhase phase, const std::vector<TouchRef>& touches, const Event& event);

    std::shared_ptr<ViewController> rootViewController_;
    std::map<int64_t, TouchRef> touches_;
    struct LastTap {
        double time = -1e9;
        Point location;
        std::weak_ptr<Responder> view;
        // The screen the series' first click landed on.
        std::weak_ptr<View> screen;
        int count = 0;
    } lastTap_;
    struct TouchStart {
        Point location;
        std::weak_ptr<View> screen;
        // Pressed on nothing (see dropsPress): the series goes on without it.
        bool dropped = false;
    };
    std::map<int64_t, TouchStart> touchStarts_;
    GestureTracker gestures_;

    gfx::BitmapContextRef surface_;
    Compositor::DisplayList displayed_;
    uint64_t renderedGeneration_ = 0;
};

}  // namespace ui
