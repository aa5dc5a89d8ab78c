#include "uikit/Keyboard.h"

#include "uikit/Screen.h"

#include "foundation/NotificationCenter.h"

namespace ui {

Keyboard& Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

Rect Keyboard::shownFrame() const
{
    const Rect s = Screen::mainScreen().bounds();
    return Rect(0, s.height() - kHeight, s.width(), kHeight);
}

Rect Keyboard::hiddenFrame() const
{
    const Rect s = Screen::mainScreen().bounds();
    return Rect(0, s.height(), s.width(), kHeight);
}

fnd::Value Keyboard::valueForRect(const Rect& r)
{
    return fnd::Value::dictionary({{"X", double(r.origin.x)},
                                   {"Y", double(r.origin.y)},
                                   {"Width", double(r.size.width)},
                                   {"Height", double(r.size.height)}});
}

Rect Keyboard::frameFromUserInfo(const fnd::Value& userInfo, std::string_view key)
{
    const fnd::Value& v = userInfo[key];
    if (!v.isDictionary())
        return Rect::zero();
    return Rect(v["X"].floatValue(), v["Y"].floatValue(), v["Width"].floatValue(), v["Height"].floatValue());
}

void Keyboard::post(std::string_view will, std::string_view did, const Rect& from, const Rect& to)
{
    fnd::Value info = fnd::Value::dictionary({
        {std::string(kKeyboardFrameBeginUserInfoKey), valueForRect(from)},
        {std::string(kKeyboardFrameEndUserInfoKey), valueForRect(to)},
        {std::string(kKeyboardAnimationDurationUserInfoKey), kAnimationDuration},
        {std::string(kKeyboardAnimationCurveUserInfoKey), int(ViewAnimationCurve::EaseInOut)},
    });
    auto& loop = fnd::RunLoop::main();
    if (didCall_)
        loop.cancelPerform(didCall_);
    fnd::NotificationCenter::defaultCenter().post(std::string(will), static_cast<const void*>(nullptr), info);
    // The did-notification comes when the keyboard's slide has ended. `this`
    // is the process's keyboard, destroyed only at exit, when the main loop
    // no longer turns.
    didCall_ = loop.performAfterDelay(kAnimationDuration, [this, name = std::string(did), info] {
        didCall_ = 0;
        fnd::NotificationCenter::defaultCenter().post(name, static_cast<const void*>(nullptr), info);
    });
}

void Keyboard::inputBecameFirstResponder()
{
    if (visible_)
        return;
    visible_ = true;
    post(kKeyboardWillShowNotification, kKeyboardDidShowNotification, hiddenFrame(), shownFrame());
}

void Keyboard::inputResigned()
{
    if (!visible_ || switching_ > 0)
        return;
    visible_ = false;
    post(kKeyboardWillHideNotification, kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

void Keyboard::reset()
{
    if (didCall_)
        fnd::RunLoop::main().cancelPerform(didCall_);
    didCall_ = 0;
    visible_ = false;
    switching_ = 0;
}

}  // namespace ui
