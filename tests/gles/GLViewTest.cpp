// A GL view shows its renderbuffer upright, keeps the last picture, reads
// back only the rectangle it is asked to, and fails as a value without GL.

#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"

#include "gles/GLError.h"
#include "gles/GLView.h"

#include "uikit/HeadlessDriver.h"

#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

uint32_t argbAt(const gfx::Image& image, int x, int y)
{
    const auto px = image.bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const size_t i = (size_t(y) * size_t(image.pixelWidth()) + size_t(x)) * 4;
    return uint32_t(px[i]) << 24 | uint32_t(px[i + 1]) << 16 | uint32_t(px[i + 2]) << 8 | px[i + 3];
}

// A framebuffer with one colour renderbuffer, both bound, viewport and a
// pixel projection (y up) set for w x h.
struct RenderbufferTarget {
    GLuint framebuffer = 0, renderbuffer = 0;
    RenderbufferTarget()
    {
        gles::fbo().genFramebuffers(1, &framebuffer);
        gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
        gles::fbo().genRenderbuffers(1, &renderbuffer);
        gles::fbo().bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer);
    }
    void attach(int w, int h)
    {
        gles::fbo().framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                            renderbuffer);
        gl_test::pixelProjection(w, h);
    }
};

TEST(GLView, PresentsUprightRetainsThePictureAndReadsBackOnlyTheRectangle)
{
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    ui::HeadlessDriver driver;
    ui::Window* window = &driver.window();
    window->setBackgroundColor(ui::Color::rgba(1, 1, 1, 1));
    auto view = std::make_shared<gles::GLView>(ui::Rect(20, 10, 80, 60));
    view->setContentScaleFactor(2);
    window->addSubview(view);

    RenderbufferTarget target;
    ASSERT_TRUE(context->renderbufferStorage(view).ok());
    EXPECT_EQ(view->drawableWidth(), 160);
    EXPECT_EQ(view->drawableHeight(), 120);
    target.attach(160, 120);
    // GL's y runs up: the upper half is red, the lower blue.
    gl_test::fillQuad(0, 60, 160, 60, 255, 0, 0, 255);
    gl_test::fillQuad(0, 0, 160, 60, 0, 0, 255, 255);
    ASSERT_TRUE(context->presentRenderbuffer().ok());
    auto shot = window->snapshotImage();
    const float s = window->contentScaleFactor();
    auto at = [&](float x, float y) { return argbAt(*shot, int(x * s), int(y * s)); };
    EXPECT_EQ(at(60, 15), 0xFFFF0000u);
    EXPECT_EQ(at(60, 65), 0xFF0000FFu);
    EXPECT_EQ(at(10, 5), 0xFFFFFFFFu);  // outside the view

    // Green everywhere, presented only in the top-left 20 x 20 points.
    gl_test::fillQuad(0, 0, 160, 120, 0, 255, 0, 255);
    ASSERT_TRUE(context->presentRenderbuffer(ui::Rect(0, 0, 20, 20)).ok());
    shot = window->snapshotImage();
    EXPECT_EQ(at(25, 15), 0xFF00FF00u);
    EXPECT_EQ(at(50, 15), 0xFFFF0000u);
    EXPECT_EQ(at(25, 65), 0xFF0000FFu);
    // Byte order at the edge: the view keeps A, R, G, B.
    EXPECT_EQ(view->pixels()[0], 255);
    EXPECT_EQ(view->pixels()[2], 255);

    // Otherwise an ordinary view: it is hit where it stands, and half
    // transparent it shows half of its red over the white window.
    EXPECT_EQ(window->hitTest(ui::Point{60, 40}, nullptr), view.get());
    EXPECT_NE(window->hitTest(ui::Point{110, 40}, nullptr), view.get());
    view->setAlpha(0.5f);
    shot = window->snapshotImage();
    const uint32_t half = at(50, 15);
    EXPECT_EQ(half >> 16 & 0xFF, 0xFFu);
    EXPECT_NEAR(int(half >> 8 & 0xFF), 128, 2);
    EXPECT_NEAR(int(half & 0xFF), 128, 2);

    // Without a current context neither storage nor present does anything.
    ASSERT_TRUE(gles::Context::setCurrentContext(nullptr).ok());
    EXPECT_EQ(gles::Context::currentContext(), nullptr);
    auto refused = context->presentRenderbuffer();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, gles::NoCurrentContextError);
    EXPECT_FALSE(context->renderbufferStorage(view).ok());
}

TEST(GLView, PresentWithoutStorageFromAViewIsAnError)
{
    auto context = gl_test::currentContext();
    ASSERT_TRUE(context);
    RenderbufferTarget target;
    auto result = context->presentRenderbuffer();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, gles::NoRenderbufferError);
    auto empty = std::make_shared<gles::GLView>(ui::Rect(0, 0, 0, 10));
    auto storage = context->renderbufferStorage(empty);
    ASSERT_FALSE(storage.ok());
    EXPECT_EQ(storage.error().code, gles::InvalidSizeError);
}

TEST(GLContext, EachThreadHasItsOwnCurrentContext)
{
    auto mainContext = gl_test::currentContext();
    ASSERT_TRUE(mainContext);
    gles::ContextRef seen, made;
    bool madeCurrent = false;
    std::thread([&] {
        seen = gles::Context::currentContext();
        made = gles::Context::create().value();
        madeCurrent = gles::Context::setCurrentContext(made).ok() && gles::Context::currentContext() == made;
        // A texture made here belongs to this thread's context.
        GLuint name = 0;
        glGenTextures(1, &name);
        madeCurrent = madeCurrent && name != 0;
        (void)gles::Context::setCurrentContext(nullptr);
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_TRUE(madeCurrent);
    EXPECT_EQ(gles::Context::currentContext(), mainContext);
    // Made current here as well once the other thread let it go.
    EXPECT_TRUE(gles::Context::setCurrentContext(made).ok());
    EXPECT_EQ(gles::Context::currentContext(), made);
}

TEST(GLFailure, NoDisplayOrNoDriverIsAnErrorAndTheProcessGoesOn)
{
    struct Case {
        const char* setting;
        const char* reason;
    };
    const Case cases[] = {{"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json", "0x300C"},
                          {"GALLIUM_DRIVER=nonexistent", "0x3001"}};
    const std::string folder = testing_support::makeTempFolder("nogl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const std::string log = folder + "/" + c.reason + ".log", out = folder + "/" + c.reason + ".out";
        // Mesa's failed driver load leaves a few allocations behind in a
        // library it has unloaded again; a sanitizer build would report them
        // as this child's, so the child does not look for leaks.
        const int status = gl_test::runChild(
            "GLFailureChild.*", {c.setting, "KESTROVA_GL_CHILD_OUTPUT=" + out, "ASAN_OPTIONS=detect_leaks=0"}, log);
        const std::string text = testing_support::readFileText(log);
        EXPECT_EQ(status, 0) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        // The child carried on after the failure and said so.
        EXPECT_EQ(testing_support::readFileText(out), "went on");
    }
}

// Runs only as the child of the test above, under a setting that breaks GL.
TEST(GLFailureChild, CreationAnswersAnErrorThatIsLogged)
{
    if (!gl_test::childOutput())
        GTEST_SKIP() << "runs as the child of GLFailure";
    std::vector<std::string> lines;
    auto context = [&] {
        testing_support::LogCapture log;
        auto made = gles::Context::create();
        lines = log.lines();
        return made;
    }();
    ASSERT_FALSE(context.ok());
    EXPECT_EQ(context.error().code, gles::NoDisplayError);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], context.error().localizedDescription());
    // Printed for the parent, which checks the EGL code in it.
    std::printf("%s\n", lines[0].c_str());
    std::ofstream(gl_test::childOutput()) << "went on";
}

}  // namespace
