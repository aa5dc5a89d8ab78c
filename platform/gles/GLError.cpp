#include "gles/GLError.h"

#include "foundation/Log.h"

#include <cstdio>
#include <string>

namespace gles {

fnd::Error makeError(GLErrorCode code, std::string_view what, int eglError)
{
    std::string description = "OpenGL ES: " + std::string(what);
    if (eglError != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04X", unsigned(eglError));
        description += std::string(" (EGL error ") + hex + ")";
    }
    fnd::log(description);
    return fnd::Error::make(kGLErrorDomain, code, std::move(description));
}

}  // namespace gles
