#pragma once

// What the GL suites share: a current context, a texture to draw into, the
// read-back of it, and this test program run again in a child process (for
// what must hold across processes or under another environment).

#include "gles/Context.h"
#include "gles/FramebufferFunctions.h"
#include "gles/GL.h"

#include <gtest/gtest.h>

#include "support/ChildProcess.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace gl_test {

// A context made current on this thread; fails the test when GL is missing.
inline gles::ContextRef currentContext()
{
    auto context = gles::Context::create();
    EXPECT_TRUE(context.ok()) << (context.ok() ? "" : context.error().localizedDescription());
    if (!context.ok())
        return nullptr;
    auto made = gles::Context::setCurrentContext(*context);
    EXPECT_TRUE(made.ok());
    return *context;
}

// Viewport and projection for drawing in pixel units (y up) into w x h.
inline void pixelProjection(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, GLfloat(w), 0, GLfloat(h), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// An RGBA8 texture of w x h attached to a framebuffer that is bound, cleared
// to zero, with the viewport and a pixel-unit projection (y up) set on it.
struct TextureTarget {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
    TextureTarget(int w, int h) : width(w), height(h)
    {
        const auto& f = gles::fbo();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        f.genFramebuffers(1, &framebuffer);
        f.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
        f.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
        pixelProjection(w, h);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~TextureTarget()
    {
        gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
        gles::fbo().deleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    // R, G, B, A bytes of the bound framebuffer, GL rows (bottom first).
    std::vector<uint8_t> read() const
    {
        std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }
};

// A flat quad of one colour over (x, y, w, h) in the target's pixel units.
inline void fillQuad(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const GLfloat vertices[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glColor4ub(r, g, b, a);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Runs this program again with only the tests of `filter`, the settings
// added to the environment and its output in `logPath`; answers the exit
// status (-1 when it did not start or end within a minute).
inline int runChild(const std::string& filter, const std::vector<std::string>& settings, const std::string& logPath)
{
    testing_support::ChildProcess child({"/proc/self/exe", "--gtest_filter=" + filter}, settings, logPath);
    return child.waitExit(60).value_or(-1);
}

// Set in a child started by runChild for the tests that only run there.
inline const char* childOutput() { return std::getenv("KESTROVA_GL_CHILD_OUTPUT"); }

}  // namespace gl_test
