#pragma once

#include "foundation/Error.h"

namespace svc {

// Moves the services onto the desktop: the general pasteboard onto the
// desktop clipboard (the text inputs' cut, copy and paste with it) and the
// URLs of unregistered schemes to the desktop's handlers. The window front end's entry calls it; the headless front end
// and the tests keep everything in the process.
void installDesktopServices();

// The longest the editor's exit waits for the desktop's clipboard manager.
inline constexpr double kClipboardHandOverSeconds = 5;

// At exit: what the editor put on the desktop clipboard goes to the desktop's
// clipboard manager where one runs, so that it outlives the editor; waits
// for the manager's answer, at most `timeoutSeconds`. Without a manager
// (answered at once, X11Clipboard::NoClipboardManager) the copy goes with the
// editor. Logs what happened; nothing to do (success) when the editor owns
// no clipboard or installDesktopServices() put none in place.
fnd::Result<void> handOverDesktopClipboard(double timeoutSeconds = kClipboardHandOverSeconds);

}  // namespace svc
