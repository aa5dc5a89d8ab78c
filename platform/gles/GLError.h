#pragma once

#include "foundation/Error.h"

#include <string_view>

namespace gles {

// The error domain of this layer's failures.
inline constexpr const char* kGLErrorDomain = "KestrovaGLErrorDomain";
enum GLErrorCode : int64_t {
    NoDisplayError = 1,         // no EGL display, or it did not initialise
    NoContextError = 2,         // no ES 1 configuration or context
    MakeCurrentError = 3,       // the context could not be made current
    NoCurrentContextError = 4,  // an operation that needs this context current ran without it
    MissingFunctionError = 5,   // the driver lacks a function this layer needs
    NoRenderbufferError = 6,    // no colour renderbuffer bound, or none with storage from a view
    InvalidSizeError = 7,       // a view without pixels to give storage to
};

// An error of this layer, with `what` and the EGL error code (when there is
// one) in its description; the description is logged as it is made, so a
// failure to draw is visible even where the caller only answers null.
fnd::Error makeError(GLErrorCode code, std::string_view what, int eglError = 0);

}  // namespace gles
