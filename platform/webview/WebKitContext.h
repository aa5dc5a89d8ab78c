#pragma once

#include <wpe/webkit.h>

namespace ui {

// The one WebKit context of the process, made on first use on the main
// thread: the fdo backend exporting frames through shared memory, GLib's
// main context driven by the main run loop, the web process sandbox off,
// website data and caches under the Library and Caches folders (never
// elsewhere in $HOME), no page cache of dead processes, and the network
// layer's proxy settings. Null (logged) when WebKit cannot start.
WebKitWebContext* sharedWebKitContext();

}  // namespace ui
