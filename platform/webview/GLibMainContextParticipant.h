#pragma once

#include <string_view>

namespace ui {

// The private run-loop mode in which a synchronous script evaluation waits:
// only WebKit's own work runs there, so nothing of the application can
// re-enter the page (or its delegate) before the evaluation returns.
inline constexpr std::string_view kWebViewScriptRunLoopMode = "KestrovaWebViewScriptRunLoopMode";

// Drives GLib's default main context, where WebKit does all its work, from
// the main run loop: each turn in the common modes or the script mode runs
// GLib's prepare and query before its poll and check and dispatch after, so
// WebKit's descriptors and timeouts are the loop's own. Installed once, on
// the main thread, for the rest of the process.
void installGLibMainContextParticipant();

}  // namespace ui
