#pragma once

#include "uikit/Types.h"

#include "foundation/RunLoop.h"
#include "foundation/Value.h"

#include <string_view>

namespace ui {

// Notification names and user-information keys of the keyboard (the platform's strings).
inline constexpr std::string_view kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr std::string_view kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr std::string_view kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr std::string_view kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr std::string_view kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr std::string_view kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr std::string_view kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr std::string_view kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// The on-screen keyboard of the device, as the screens see it: it comes up
// when a text input becomes first responder and goes down when the last one
// resigns, announced by the will/did show and hide notifications whose user
// information carries its frame (in window coordinates) before and after, the
// animation's duration and curve. On this platform typing comes from the real
// keyboard, so nothing is drawn; the frame is where the device's keyboard
// would cover the landscape screen.
class Keyboard {
public:
    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // Where the keyboard is when shown.
    Rect shownFrame() const;
    // Where it waits when hidden (below the screen).
    Rect hiddenFrame() const;

    // A frame stored in a notification's user information (a dictionary of
    // "X", "Y", "Width", "Height"); the zero rectangle when absent.
    static Rect frameFromUserInfo(const fnd::Value& userInfo, std::string_view key);
    static fnd::Value valueForRect(const Rect& r);

    // For text inputs.
    void inputBecameFirstResponder();
    void inputResigned();
    // While set, a resigning input does not take the keyboard down (focus
    // moves from one input to another).
    void beginSwitch() { ++switching_; }
    void endSwitch() { --switching_; }

    // Forgets the keyboard's state (a fresh start for tests).
    void reset();

    static constexpr Float kHeight = 352;
    static constexpr double kAnimationDuration = 0.25;

private:
    void post(std::string_view will, std::string_view did, const Rect& from, const Rect& to);

    bool visible_ = false;
    int switching_ = 0;
    fnd::RunLoop::CallId didCall_ = 0;
};

}  // namespace ui
