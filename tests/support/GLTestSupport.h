#pragma once

// What the GL suites share: a current context, a texture to draw into, the
// read-back of it, and this test program run again in a child process (for
// what must hold across processes or under another environment).

#include "gles/Context.h"
#include "gles/FramebufferFunctions.h"
#include "gles/GL.h"

#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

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
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, GLfloat(w), 0, GLfloat(h), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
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

// The log lines written while it lives.
class LogCapture {
public:
    LogCapture() : previous_(fnd::setLogHook([this](const std::string& line) { lines.push_back(line); })) {}
    ~LogCapture() { fnd::setLogHook(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines;

private:
    fnd::LogHook previous_;
};

// Runs this program again with only the tests of `filter`, the extra NAME=value
// settings added to the environment and its output in `logPath`; answers the
// exit status (-1 when it could not start or did not exit).
inline int runChild(const std::string& filter, const std::vector<std::string>& extraEnv, const std::string& logPath)
{
    auto nameOf = [](const std::string& setting) { return setting.substr(0, setting.find('=') + 1); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string setting = *e;
        bool replaced = false;
        for (const auto& x : extraEnv)
            replaced = replaced || nameOf(x) == nameOf(setting);
        if (!replaced)
            env.push_back(setting);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filterArg = "--gtest_filter=" + filter;
    char* argv[] = {program.data(), filterArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Set in a child started by runChild for the tests that only run there.
inline const char* childOutput()
{
    return std::getenv("KESTROVA_GL_CHILD_OUTPUT");
}

}  // namespace gl_test
