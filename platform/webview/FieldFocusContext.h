#pragma once

#include <functional>
#include <wpe/webkit.h>

namespace ui {

// An input method context for a WebKit view whose only job is to say when a
// field of the page gains and loses the focus (typing reaches the page as
// plain key events, so it composes nothing and filters no key). Returns a
// new reference; `changed` is called from WebKit's callbacks.
WebKitInputMethodContext* makeFieldFocusContext(std::function<void(bool focused)> changed);

}  // namespace ui
