#pragma once

#include "uikit/ViewController.h"

namespace svc {

// The controller on top of the key window's: the root's presented chain to
// its end. What a service shows without a caller's view is presented from
// it; null when there is no key window.
ui::ViewController* topmostViewController();

}  // namespace svc
