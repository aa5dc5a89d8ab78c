#include "gles/Display.h"

#include "gles/GLError.h"

#include <mutex>

namespace gles {

fnd::Result<EGLDisplay> sharedDisplay()
{
    static std::mutex mutex;
    static EGLDisplay display = EGL_NO_DISPLAY;
    std::lock_guard lock(mutex);
    if (display != EGL_NO_DISPLAY)
        return display;

    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return makeError(NoDisplayError, "the EGL library has no eglGetPlatformDisplayEXT", eglGetError());
    EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (candidate == EGL_NO_DISPLAY)
        return makeError(NoDisplayError, "no surfaceless EGL display", eglGetError());
    EGLint major = 0, minor = 0;
    if (!eglInitialize(candidate, &major, &minor))
        return makeError(NoDisplayError, "the surfaceless EGL display did not initialise", eglGetError());
    display = candidate;
    return display;
}

}  // namespace gles
