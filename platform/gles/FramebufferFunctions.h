#pragma once

#include "gles/GL.h"

#include "foundation/Error.h"

namespace gles {

// The framebuffer-object functions of OpenGL ES 1.1. The dispatch library
// exports none of them, so they are fetched once from EGL into this table.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
};

// Loads the table on the first call (an error names the first function
// missing); later calls answer the same table.
fnd::Result<const FramebufferFunctions*> loadFramebufferFunctions();

// The loaded table. Only valid once a context exists, which has loaded it.
const FramebufferFunctions& fbo();

}  // namespace gles
