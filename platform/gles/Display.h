#pragma once

#include "gles/GL.h"

#include "foundation/Error.h"

namespace gles {

// The process's EGL display: Mesa's surfaceless platform, which needs no X
// server and no GPU device; everything is drawn into framebuffer objects.
// Initialised on first use and never terminated: it lives as long as the
// process (terminating it leaves driver allocations behind that leak checkers
// report). A failure is not remembered, so a later call tries again.
fnd::Result<EGLDisplay> sharedDisplay();

}  // namespace gles
