#pragma once

#include "uikit/Types.h"

#include <cmath>
#include <memory>
#include <string>

namespace ui {

class Event;
class TouchSet;

enum class EventType { Touches = 0, Motion = 1, RemoteControl = 2 };
enum class EventSubtype { None = 0, MotionShake = 1 };

// A key press from a keyboard (the window front end's, or a test's).
struct KeyPress {
    std::string key;  // "Return", "Escape", "Backspace", "Left", "A", ...
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// A turn of a mouse wheel (or a touchpad's two-finger scroll) at a point of
// the window. A scroll is in lines: positive x towards the content's right
// end, positive y towards its bottom. With Ctrl held it is a zoom instead,
// in steps: positive zooms in (the wheel turned away from the user).
struct ScrollWheel {
    static constexpr Float kLinesPerNotch = 3;
    // What one zoom step multiplies the scale by.
    static constexpr Float kZoomPerStep = 1.1f;

    Point location;
    Float x = 0;
    Float y = 0;
    Float zoom = 0;

    bool isZoom() const { return zoom != 0; }
    // The turn as zoom steps, for a view that zooms and does not scroll: the
    // zoom's, else a notch away from the user zooms in by one.
    Float zoomSteps() const { return isZoom() ? zoom : -y / kLinesPerNotch; }
    Float zoomFactor() const { return std::pow(kZoomPerStep, zoomSteps()); }
};

// An object in the responder chain: views, view controllers, windows and the
// application. Touch, motion and key messages a responder does not handle go
// to its next responder, as on the platform.
//
// Responders are always owned by shared pointers (make them with
// std::make_shared), so that delegates, targets and the first-responder
// record can refer to them weakly.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder();

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Makes this the first responder (after asking the current one to
    // resign); false when it cannot become one or the current one refuses.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The current first responder of the process, or null.
    static std::shared_ptr<Responder> firstResponder();

    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    virtual void motionBegan(EventSubtype motion, const Event& event);
    virtual void motionEnded(EventSubtype motion, const Event& event);
    virtual void motionCancelled(EventSubtype motion, const Event& event);

    // A key, offered by the window to the first responder and then along
    // the chain of next responders up to the front-most layer (see
    // Window::sendKey); true when handled, which ends the offer.
    virtual bool keyDown(const KeyPress& key);
    // Text typed while this is the first responder (UTF-8).
    virtual void insertText(const std::string& text);
    // A wheel turn, offered by the window to the views under the pointer
    // from the innermost out (and each one's controller); true when this one
    // scrolled or zoomed, which ends the offer. The default takes none.
    virtual bool scrollWheel(const ScrollWheel& /*wheel*/) { return false; }

    // The shared pointer of a responder of type T (null when this one is not
    // owned by a shared pointer or is not a T).
    template <class T>
    std::shared_ptr<T> sharedAs()
    {
        return weakSelf<T>().lock();
    }

    // This responder as a weak pointer of its own class, for callbacks that
    // must not keep it alive: capture it, lock it when called, and do nothing
    // when it is gone. Empty when this one is not owned by a shared pointer
    // (in a constructor, say) or is not a T. T may also be one of the
    // delegate interfaces the responder implements.
    template <class T>
    std::weak_ptr<T> weakSelf()
    {
        T* typed = dynamic_cast<T*>(this);
        auto owner = weak_from_this().lock();
        if (!typed || !owner)
            return {};
        return std::shared_ptr<T>(std::move(owner), typed);
    }
};

}  // namespace ui
