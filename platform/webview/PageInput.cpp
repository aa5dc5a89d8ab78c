#include "webview/PageInput.h"

#include "foundation/Clock.h"
#include "foundation/StringUtils.h"
#include "foundation/Utf16.h"

#include <map>
#include <string>
#include <wpe/wpe.h>

namespace ui::page_input {

namespace {

// Event times: milliseconds of real time, as a window system stamps them.
uint32_t eventTime() { return uint32_t(fnd::Clock::monotonic()->now() * 1000.0); }

void sendKeyEvent(wpe_view_backend* backend, uint32_t keysym, uint32_t modifiers)
{
    for (bool pressed : {true, false}) {
        wpe_input_keyboard_event event{eventTime(), keysym, 0, pressed, modifiers};
        wpe_view_backend_dispatch_keyboard_event(backend, &event);
    }
}

uint32_t keysymForKey(const KeyPress& key)
{
    static const std::map<std::string, uint32_t> named = {
        {"Return", WPE_KEY_Return}, {"Escape", WPE_KEY_Escape}, {"Backspace", WPE_KEY_BackSpace},
        {"Tab", WPE_KEY_Tab},       {"Left", WPE_KEY_Left},     {"Right", WPE_KEY_Right},
        {"Up", WPE_KEY_Up},         {"Down", WPE_KEY_Down},     {"Delete", WPE_KEY_Delete},
        {"Home", WPE_KEY_Home},     {"End", WPE_KEY_End},       {"Space", WPE_KEY_space},
    };
    if (auto it = named.find(key.key); it != named.end())
        return it->second;
    // A character key names its character ("A"); shift picks its upper case.
    const fnd::Utf8Step step = fnd::decodeUtf8At(key.key, 0);
    if (step.length != key.key.size() || !step.codePoint)
        return 0;
    return wpe_unicode_to_key_code(
        uint32_t(key.shift ? fnd::toUpperCase(step.codePoint) : fnd::toLowerCase(step.codePoint)));
}

}  // namespace

void tap(wpe_view_backend* backend, Point at)
{
    const int x = int(at.x), y = int(at.y);
    wpe_input_pointer_event motion{wpe_input_pointer_event_type_motion, eventTime(), x, y, 0, 0, 0};
    wpe_view_backend_dispatch_pointer_event(backend, &motion);
    wpe_input_pointer_event press{wpe_input_pointer_event_type_button, eventTime(), x, y, 1, 1,
                                  wpe_input_pointer_modifier_button1};
    wpe_view_backend_dispatch_pointer_event(backend, &press);
    wpe_input_pointer_event release{wpe_input_pointer_event_type_button, eventTime(), x, y, 1, 0, 0};
    wpe_view_backend_dispatch_pointer_event(backend, &release);
}

void scroll(wpe_view_backend* backend, Point at, Size delta)
{
    wpe_input_axis_2d_event event{};
    event.base.type =
        wpe_input_axis_event_type(wpe_input_axis_event_type_mask_2d | wpe_input_axis_event_type_motion_smooth);
    event.base.time = eventTime();
    event.base.x = int(at.x);
    event.base.y = int(at.y);
    // The content moves with the finger: WPE's deltas are the content's.
    event.x_axis = double(delta.width);
    event.y_axis = double(delta.height);
    wpe_view_backend_dispatch_axis_event(backend, &event.base);
}

void typeText(wpe_view_backend* backend, std::string_view utf8)
{
    for (size_t offset = 0; offset < utf8.size();) {
        const fnd::Utf8Step step = fnd::decodeUtf8At(utf8, offset);
        offset += step.length;
        if (step.codePoint == '\n')
            sendKeyEvent(backend, WPE_KEY_Return, 0);
        else
            sendKeyEvent(backend, wpe_unicode_to_key_code(uint32_t(step.codePoint)), 0);
    }
}

bool pressKey(wpe_view_backend* backend, const KeyPress& key)
{
    const uint32_t keysym = keysymForKey(key);
    if (!keysym)
        return false;
    uint32_t modifiers = 0;
    if (key.shift)
        modifiers |= wpe_input_keyboard_modifier_shift;
    if (key.control)
        modifiers |= wpe_input_keyboard_modifier_control;
    if (key.alt)
        modifiers |= wpe_input_keyboard_modifier_alt;
    sendKeyEvent(backend, keysym, modifiers);
    return true;
}

}  // namespace ui::page_input
