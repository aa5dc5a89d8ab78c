// What the mask painter relies on from GL: blending and texture combining give
// exactly these bytes, framebuffers report their status, and a scene draws
// the same in every process.

#include "support/GLTestSupport.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using gl_test::TextureTarget;

TEST(GLBlend, ConstantAlphaQuadsAccumulateThenFade)
{
    struct Case {
        uint8_t alpha;
        std::vector<int> over;  // after each (ONE, ONE_MINUS_SRC_ALPHA) draw
        std::vector<int> fade;  // then after each (ZERO, ONE_MINUS_SRC_COLOR) draw
    };
    const Case cases[] = {{77, {77, 131, 168, 194, 212}, {148, 103, 72}},
                          {128, {128, 192, 224, 240, 248}, {124, 62, 31}}};
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alpha));
        TextureTarget target(4, 4);
        glEnable(GL_BLEND);
        // Premultiplied white at alpha a is (a, a, a, a).
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (int expected : c.over) {
            gl_test::fillQuad(0, 0, 4, 4, c.alpha, c.alpha, c.alpha, c.alpha);
            EXPECT_EQ(target.read()[0], expected);
        }
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        for (int expected : c.fade) {
            gl_test::fillQuad(0, 0, 4, 4, c.alpha, c.alpha, c.alpha, c.alpha);
            const auto bytes = target.read();
            EXPECT_EQ(bytes[0], expected);
            EXPECT_EQ(bytes[3], expected);
        }
        glDisable(GL_BLEND);
    }
}

// A 1x1 texture of one RGBA colour.
GLuint solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    GLuint name = 0;
    const uint8_t texel[] = {r, g, b, a};
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return name;
}

TEST(GLCombine, MaskCoverageBlendsTheOtherImageOverTheBase)
{
    // Unit 0 the other picture, unit 1 the mask (premultiplied coverage);
    // unit 1 multiplies their colours, the alphas multiply by default.
    struct Case {
        uint8_t coverage;
        uint8_t r, g, b;
    };
    const Case cases[] = {{0, 60, 60, 60}, {255, 200, 130, 80}, {128, 130, 95, 70}};
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    const GLuint other = solidTexture(200, 130, 80, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.coverage));
        TextureTarget target(4, 4);
        gl_test::fillQuad(0, 0, 4, 4, 60, 60, 60, 255);
        const GLuint mask = solidTexture(c.coverage, c.coverage, c.coverage, c.coverage);
        const GLfloat vertices[] = {0, 0, 4, 0, 0, 4, 4, 4};
        const GLfloat coordinates[] = {0, 1, 1, 1, 0, 0, 1, 0};
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glColor4ub(255, 255, 255, 255);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        for (int unit = 0; unit < 2; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, unit == 0 ? other : mask);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        for (int unit = 1; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisable(GL_TEXTURE_2D);
        }
        glDisable(GL_BLEND);
        const auto bytes = target.read();
        EXPECT_EQ(bytes[0], c.r);
        EXPECT_EQ(bytes[1], c.g);
        EXPECT_EQ(bytes[2], c.b);
        glDeleteTextures(1, &mask);
    }
    glDeleteTextures(1, &other);
}

TEST(GLFramebuffer, ReportsCompleteMissingAndEmptyAttachments)
{
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    const auto& f = gles::fbo();
    {
        TextureTarget target(8, 8);
        EXPECT_EQ(f.checkFramebufferStatus(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    }
    GLuint framebuffer = 0, texture = 0;
    f.genFramebuffers(1, &framebuffer);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
    EXPECT_EQ(f.checkFramebufferStatus(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_OES));
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(f.checkFramebufferStatus(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES));
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    f.deleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

// Overlapping translucent quads and a small gradient texture stretched with
// linear filtering: blending and interpolation both show in the bytes.
std::vector<uint8_t> drawScene()
{
    TextureTarget target(64, 48);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_test::fillQuad(3, 5, 40, 30, 120, 20, 60, 180);
    gl_test::fillQuad(20, 11, 41, 33, 10, 90, 77, 101);
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 40, 40, 40, 128};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    const GLfloat vertices[] = {7.3f, 2.1f, 57.9f, 9.4f, 1.2f, 44.6f, 50.5f, 46.0f};
    const GLfloat coordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glColor4ub(200, 200, 200, 200);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDeleteTextures(1, &texture);
    return target.read();
}

TEST(GLDeterminism, ASceneDrawsTheSameTwiceAndInAnotherProcess)
{
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    const auto first = drawScene();
    EXPECT_EQ(drawScene(), first);
    const std::string out = testing_support::makeTempFolder("gl") + "/scene.rgba";
    const std::string log = out + ".log";
    // The child also rasterises on another number of threads.
    ASSERT_EQ(gl_test::runChild("GLDeterminismChild.*", {"KESTROVA_GL_CHILD_OUTPUT=" + out, "LP_NUM_THREADS=1"}, log),
              0)
        << testing_support::readFileText(log);
    const std::string child = testing_support::readFileText(out);
    EXPECT_TRUE(child == std::string(first.begin(), first.end()));
}

// Runs only as the child of the test above.
TEST(GLDeterminismChild, WritesTheScene)
{
    if (!gl_test::childOutput())
        GTEST_SKIP() << "runs as the child of GLDeterminism";
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    const auto bytes = drawScene();
    std::ofstream(gl_test::childOutput(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace
