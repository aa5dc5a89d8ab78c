#pragma once

// The OpenGL ES 1.1 and EGL headers, in one place: everything above this
// layer includes this file rather than the system headers directly.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
