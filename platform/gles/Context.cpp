#include "gles/Context.h"

#include "gles/Display.h"
#include "gles/FramebufferFunctions.h"
#include "gles/GLError.h"
#include "gles/GLView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gles {

namespace {

thread_local ContextRef tCurrent;

}  // namespace

fnd::Result<ContextRef> Context::create()
{
    auto display = sharedDisplay();
    if (!display)
        return display.error();
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return makeError(NoContextError, "the display does not offer OpenGL ES", eglGetError());
    // No surface type: the context draws into framebuffer objects only (the
    // default would ask for window configurations, which this display lacks).
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(*display, configAttributes, &config, 1, &count) || count < 1)
        return makeError(NoContextError, "no OpenGL ES 1 configuration", eglGetError());
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(*display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return makeError(NoContextError, "no OpenGL ES 1 context", eglGetError());
    auto functions = loadFramebufferFunctions();
    if (!functions) {
        eglDestroyContext(*display, context);
        return functions.error();
    }
    return ContextRef(new Context(*display, context));
}

Context::~Context()
{
    // A context is only destroyed once no thread has it current (the slot
    // holds a reference), so its framebuffer is deleted by making it current
    // here for a moment.
    if (readFramebuffer_ != 0) {
        EGLContext previous = eglGetCurrentContext();
        if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            fbo().deleteFramebuffers(1, &readFramebuffer_);
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
        }
    }
    eglDestroyContext(display_, context_);
}

fnd::Result<void> Context::setCurrentContext(const ContextRef& context)
{
    if (!context) {
        if (tCurrent)
            eglMakeCurrent(tCurrent->display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        tCurrent.reset();
        return {};
    }
    if (!eglMakeCurrent(context->display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context->context_))
        return makeError(MakeCurrentError, "the context could not be made current", eglGetError());
    tCurrent = context;
    return {};
}

ContextRef Context::currentContext() { return tCurrent; }

fnd::Result<void> Context::requireCurrent(const char* operation) const
{
    if (tCurrent.get() != this || eglGetCurrentContext() != context_)
        return makeError(NoCurrentContextError, std::string(operation) + " needs its context current");
    return {};
}

GLuint Context::boundRenderbuffer() const
{
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &name);
    return GLuint(name);
}

fnd::Result<void> Context::renderbufferStorage(const std::shared_ptr<GLView>& view)
{
    if (auto current = requireCurrent("renderbufferStorage"); !current)
        return current;
    const GLuint renderbuffer = boundRenderbuffer();
    if (renderbuffer == 0)
        return makeError(NoRenderbufferError, "renderbufferStorage: no colour renderbuffer is bound");
    const gfx::Size size = view->bounds().size;
    const float scale = view->contentScaleFactor();
    const int width = int(std::lround(size.width * scale)), height = int(std::lround(size.height * scale));
    if (width <= 0 || height <= 0)
        return makeError(InvalidSizeError, "renderbufferStorage: the view has no area");
    fbo().renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    if (glGetError() != GL_NO_ERROR)
        return makeError(InvalidSizeError,
                         "renderbufferStorage: the driver refused " + std::to_string(width) + "x" +
                             std::to_string(height) + " pixels");
    view->setDrawableSize(width, height);
    views_[renderbuffer] = view;
    return {};
}

fnd::Result<void> Context::presentRenderbuffer(std::optional<gfx::Rect> rect)
{
    if (auto current = requireCurrent("presentRenderbuffer"); !current)
        return current;
    const GLuint renderbuffer = boundRenderbuffer();
    auto found = views_.find(renderbuffer);
    std::shared_ptr<GLView> view = found == views_.end() ? nullptr : found->second.lock();
    if (!view)
        return makeError(NoRenderbufferError, "presentRenderbuffer: the bound renderbuffer has no view's storage");

    const int width = view->drawableWidth(), height = view->drawableHeight();
    PixelRect area{0, 0, width, height};
    if (rect) {
        // Whole pixels that cover the rectangle, within the drawable.
        const float s = view->contentScaleFactor();
        const int x0 = std::max(0, int(std::floor(rect->origin.x * s)));
        const int y0 = std::max(0, int(std::floor(rect->origin.y * s)));
        const int x1 = std::min(width, int(std::ceil((rect->origin.x + rect->size.width) * s)));
        const int y1 = std::min(height, int(std::ceil((rect->origin.y + rect->size.height) * s)));
        if (x1 <= x0 || y1 <= y0)
            return {};
        area = {x0, y0, x1 - x0, y1 - y0};
    }

    const FramebufferFunctions& f = fbo();
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previousFramebuffer);
    if (readFramebuffer_ == 0)
        f.genFramebuffers(1, &readFramebuffer_);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, readFramebuffer_);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
    // GL rows run bottom-up: the view's row y is GL row height - 1 - y.
    std::vector<uint8_t>& rows = view->readbackScratch(area);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(area.x, height - area.y - area.height, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, GLuint(previousFramebuffer));
    view->receiveGLRows(area);
    return {};
}

}  // namespace gles
