#pragma once

namespace svc {

// Moves the services onto the desktop: the general pasteboard onto the
// desktop clipboard (the text inputs' cut, copy and paste with it) and the
// URLs of unregistered schemes to the desktop's handlers. The window front end's entry calls it; the headless front end
// and the tests keep everything in the process.
void installDesktopServices();

}  // namespace svc
