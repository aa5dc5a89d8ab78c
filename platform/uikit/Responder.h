#pragma once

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

    // Keyboard input for the first responder; true when handled.
    virtual bool keyDown(const KeyPress& key);
    // Text typed while this is the first responder (UTF-8).
    virtual void insertText(const std::string& text);

    // The shared pointer of a responder of type T (null when this one is not
    // owned by a shared pointer or is not a T).
    template <class T>
    std::shared_ptr<T> sharedAs()
    {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }
};

}  // namespace ui
