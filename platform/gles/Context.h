#pragma once

#include "gles/GL.h"

#include "graphics/Geometry.h"

#include "foundation/Error.h"

#include <map>
#include <memory>
#include <optional>

namespace gles {

class GLView;
class Context;
using ContextRef = std::shared_ptr<Context>;

// An OpenGL ES 1.1 rendering context with no window surface of its own: the
// platform's GL context. Drawing goes into framebuffer objects; a colour
// renderbuffer can take its storage from a GLView (renderbufferStorage) and
// is then shown in that view by presentRenderbuffer.
//
// Each thread has its own current context (setCurrentContext). A context is
// used by one thread at a time.
class Context {
public:
    // A new ES 1 context on the process's display; an error (logged) when
    // there is no display, no ES 1 configuration or no context.
    static fnd::Result<ContextRef> create();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes the context current on the calling thread (null releases the
    // thread's context); the slot keeps the context alive while current.
    static fnd::Result<void> setCurrentContext(const ContextRef& context);
    static ContextRef currentContext();

    // Gives the bound colour renderbuffer RGBA8 storage of the view's bounds
    // times its content scale, and remembers the view as where it is shown.
    // Needs this context current.
    fnd::Result<void> renderbufferStorage(const std::shared_ptr<GLView>& view);

    // Shows the bound colour renderbuffer in its view: reads it back (the
    // whole of it, or only `rect`, in the view's points) into the view's
    // retained content and marks that part for redrawing.
    fnd::Result<void> presentRenderbuffer(std::optional<gfx::Rect> rect = std::nullopt);

    EGLContext eglContext() const { return context_; }

private:
    Context(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    fnd::Result<void> requireCurrent(const char* operation) const;
    GLuint boundRenderbuffer() const;

    EGLDisplay display_;
    EGLContext context_;
    // A framebuffer of our own to read a renderbuffer through, whatever the
    // caller has bound; made on the first present.
    GLuint readFramebuffer_ = 0;
    // Renderbuffer names given storage from a view. Weak: a view that is gone
    // is simply not presented into.
    std::map<GLuint, std::weak_ptr<GLView>> views_;
};

}  // namespace gles
