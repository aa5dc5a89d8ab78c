#pragma once

#include "uikit/Responder.h"
#include "uikit/Types.h"
#include "uikit/View.h"
#include "uikit/Window.h"

#include "foundation/Clock.h"
#include "foundation/Error.h"
#include "foundation/ManualClock.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class ViewController;

// Drives the user interface without a screen, for tests and screenshots: a
// key window of the screen's size, a manual clock on the main run loop, and
// fingers, keys and shakes sent through the same paths the window front end
// uses. Construct it on the main thread; it restores the loop's clock and
// forgets the application's windows, alerts and delegate when it goes.
//
// Taps at a point happen at one instant of the manual clock: two of them
// without advancing the clock in between are a double tap, as they would be
// for a quick finger. A tap aimed at a view other than the one this driver
// aimed at just before first lets the window's multi-click interval pass.
class HeadlessDriver {
public:
    HeadlessDriver();
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // The key window, made (screen-sized, visible) on first use.
    Window& window();
    // Makes the controller the key window's root (its view appears).
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // ---- finding views in the key window (and any window above it)
    View* findByAccessibilityLabel(const std::string& label) const;
    // A button by its current title, or a label by its text.
    View* findByTitle(const std::string& title) const;
    View* findByTag(int tag) const;
    View* find(const std::function<bool(const View&)>& match) const;
    // Every matching view, front-most first.
    std::vector<View*> findAll(const std::function<bool(const View&)>& match) const;
    // The front-most visible view of a class (optionally also matching).
    template <class T>
    T* findOfType(const std::function<bool(const T&)>& match = {}) const
    {
        return static_cast<T*>(find([&](const View& v) {
            auto* t = dynamic_cast<const T*>(&v);
            return t && isVisible(v) && (!match || match(*t));
        }));
    }
    // The centre of a view in window coordinates.
    Point centerOf(const View& view) const;
    // True when the view and its ancestors are shown (not hidden, alpha above 0).
    static bool isVisible(const View& view);

    // ---- fingers (window coordinates)
    void tap(Point p);
    // Taps the view's centre; false (nothing sent) for a null view.
    bool tap(const View* view);
    bool tapTitle(const std::string& title);
    void doubleTap(Point p);
    // A finger pressed at `from`, moved in `steps` equal steps to `to`, lifted.
    void drag(Point from, Point to, int steps = 5);
    // Two fingers about `center`, their distance going from `startDistance`
    // to `endDistance` (horizontally apart).
    void pinch(Point center, Float startDistance, Float endDistance, int steps = 5);
    // Single finger phases, for gestures the helpers above do not cover.
    void touchDown(Point p, int64_t finger = 1);
    void touchMove(Point p, int64_t finger = 1);
    void touchUp(Point p, int64_t finger = 1);
    void touchCancel(int64_t finger = 1);

    // ---- the wheel
    // A turn of the desktop's wheel at `p`, as the window front end gets it
    // (notches: x to the right, y away from the user; the modifiers held),
    // through the same translation; true when something scrolled or zoomed.
    bool turnWheel(Point p, Float x, Float y, bool shift = false, bool control = false);

    // ---- keys and motion
    void type(const std::string& text);
    bool pressKey(const KeyPress& key);
    void shake();

    // ---- time
    fnd::ManualClock& clock() { return *clock_; }
    double now() const;
    // Moves the clock forward and runs everything that fell due (timers,
    // delayed calls, animation ends), in due order.
    void advance(double seconds);
    // Turns the loop until a turn finds nothing to do; returns callbacks run.
    size_t runUntilIdle(int maxTurns = 1000);
    // Advances in steps until the condition holds (checked first and after
    // each step) or `limit` seconds have passed; answers the condition.
    bool advanceUntil(const std::function<bool()>& condition, double limit = 10, double step = 1.0 / 60);
    // Advances in steps until no animation runs and no scroll view moves on
    // its own (at most `limit` seconds).
    void finishAnimations(double limit = 10, double step = 1.0 / 60);

    // ---- pictures
    // The window as it looks now.
    gfx::ImageRef render();
    fnd::Result<void> saveScreenshot(const std::string& path);
    // The colour shown at a window point now, as 0xAARRGGBB.
    uint32_t pixelAt(Point p);

    // ---- alerts
    // The alert or action sheet on top, or null.
    AlertView* visibleAlert() const;
    // Taps the button of that title on the visible alert; false when there is none.
    bool pressAlertButton(const std::string& title);

private:
    // The last tap aimed at a view, on this driver's clock: another driver
    // (another test) has its own clock and its own last tap.
    struct AimedTap {
        double time = 0;
        std::weak_ptr<Responder> view;
    };

    std::shared_ptr<fnd::ManualClock> clock_;
    std::shared_ptr<fnd::Clock> previousClock_;
    std::shared_ptr<Window> window_;
    std::optional<AimedTap> lastAimedTap_;
};

}  // namespace ui
