#pragma once

#include <span>

namespace bundle {

// The images of the screens and controls (buttons, slider parts, toolbar
// backgrounds), as they sit in the bundle. make_interface_images draws them;
// it refuses to finish, and the presence test fails, when a name here has no
// drawing or a drawing has no name here.
std::span<const char* const> interfaceImageNames();

}  // namespace bundle
