#include "gles/FramebufferFunctions.h"

#include "gles/GLError.h"

#include <mutex>
#include <string>

namespace gles {

namespace {

FramebufferFunctions table;

template <class F>
bool fetch(F& slot, const char* name, std::string& missing)
{
    slot = reinterpret_cast<F>(eglGetProcAddress(name));
    if (!slot && missing.empty())
        missing = name;
    return slot != nullptr;
}

}  // namespace

fnd::Result<const FramebufferFunctions*> loadFramebufferFunctions()
{
    static std::mutex mutex;
    static bool loaded = false;
    std::lock_guard lock(mutex);
    if (loaded)
        return &table;
    std::string missing;
    FramebufferFunctions t;
    fetch(t.genFramebuffers, "glGenFramebuffersOES", missing);
    fetch(t.deleteFramebuffers, "glDeleteFramebuffersOES", missing);
    fetch(t.bindFramebuffer, "glBindFramebufferOES", missing);
    fetch(t.checkFramebufferStatus, "glCheckFramebufferStatusOES", missing);
    fetch(t.framebufferTexture2D, "glFramebufferTexture2DOES", missing);
    fetch(t.framebufferRenderbuffer, "glFramebufferRenderbufferOES", missing);
    fetch(t.genRenderbuffers, "glGenRenderbuffersOES", missing);
    fetch(t.deleteRenderbuffers, "glDeleteRenderbuffersOES", missing);
    fetch(t.bindRenderbuffer, "glBindRenderbufferOES", missing);
    fetch(t.renderbufferStorage, "glRenderbufferStorageOES", missing);
    if (!missing.empty())
        return makeError(MissingFunctionError, "the driver has no " + missing);
    table = t;
    loaded = true;
    return &table;
}

const FramebufferFunctions& fbo() { return table; }

}  // namespace gles
