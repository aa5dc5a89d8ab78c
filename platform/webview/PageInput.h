#pragma once

#include "uikit/Responder.h"
#include "uikit/Types.h"

#include <string_view>

struct wpe_view_backend;

namespace ui {

// Fingers and keys as WPE input events for one page (coordinates in the
// view's points, which are the page's pixels).
namespace page_input {

// A tap: the pointer moves there, the first button goes down and up.
void tap(wpe_view_backend* backend, Point at);
// A finger's drag by `delta` scrolls the page the way the content follows
// the finger: a smooth two-axis scroll at the finger's place.
void scroll(wpe_view_backend* backend, Point at, Size delta);
// Typed text, one key press and release per character.
void typeText(wpe_view_backend* backend, std::string_view utf8);
// A named key ("Return", "Backspace", "Tab", "Left", "A", ...); false for a
// name it does not know.
bool pressKey(wpe_view_backend* backend, const KeyPress& key);

}  // namespace page_input

}  // namespace ui
