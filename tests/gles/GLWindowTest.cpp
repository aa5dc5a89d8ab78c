// A GL view beside a button in a real window on a virtual X display: SDL and
// EGL share the main thread through 50 draws and presents, the button still
// answers a click, and the screen shows both, the GL picture upright.

#include "support/GLTestSupport.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include "gles/GLView.h"

#include "uikit/Application.h"
#include "uikit/ApplicationDelegate.h"
#include "uikit/ApplicationMain.h"
#include "uikit/Button.h"
#include "uikit/Window.h"

#include "foundation/Timer.h"

#include <gtest/gtest.h>

namespace {

using testing_support::waitUntil;

constexpr int kCycles = 50;
const ui::Rect kGLFrame(40, 40, 400, 300);
const ui::Rect kButtonFrame(600, 150, 200, 80);

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

TEST(GLWindow, AButtonBesideAGLViewStillActsAfterFiftyPresents)
{
    const auto xdotool = testing_support::findProgram("xdotool");
    if (!xdotool || !testing_support::findProgram("Xvfb"))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps installs them)";
    const std::string folder = testing_support::makeTempFolder("glwindow");
    const std::string log = folder + "/log.txt";
    testing_support::VirtualDisplay display(folder, log);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not come up; see " << log;

    testing_support::ChildProcess app(
        {"/proc/self/exe", "--gtest_filter=GLWindowChild.*"},
        {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "KESTROVA_GL_CHILD_OUTPUT=" + folder}, log);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitUntil([&] { return fileExists(folder + "/ready") || !app.running(); }, 60) &&
                fileExists(folder + "/ready"))
        << "the window did not finish its presents; see " << log;

    // Both on screen: the GL picture upright (red over blue), the button's own colour.
    auto screen = display.screen();
    const uint32_t glTop = uint32_t(kGLFrame.midX()), button = uint32_t(kButtonFrame.midX());
    EXPECT_TRUE(waitUntil(
        [&] {
            return screen.read() && testing_support::nearColour(screen.rgb(glTop, 60), 255, 0, 0) &&
                testing_support::nearColour(screen.rgb(glTop, 320), 0, 0, 255) &&
                testing_support::nearColour(screen.rgb(button, 160), 255, 204, 0);
        },
        10))
        << "the screen does not show the GL view and the button; see " << log;

    testing_support::ChildProcess click({*xdotool, "mousemove", std::to_string(int(kButtonFrame.midX())),
                                         std::to_string(int(kButtonFrame.midY())), "click", "1"},
                                        {"DISPLAY=" + display.name()}, log);
    ASSERT_EQ(click.waitExit(10), std::optional<int>(0)) << "xdotool failed; see " << log;
    EXPECT_TRUE(waitUntil([&] { return fileExists(folder + "/clicked"); }, 10)) << "the click did not act";
    // The button's action draws and presents green.
    EXPECT_TRUE(
        waitUntil([&] { return screen.read() && testing_support::nearColour(screen.rgb(glTop, 60), 0, 255, 0); }, 10))
        << "the GL view did not show the picture drawn after the click; see " << log;
    EXPECT_TRUE(app.running()) << "the program ended early; see " << log;
}

// The program of the test above: a window with a GL view and a button.
class GLWindowDelegate : public ui::ApplicationDelegate {
public:
    explicit GLWindowDelegate(std::string folder) : folder_(std::move(folder)) {}
    std::shared_ptr<ui::Window> window() const override { return window_; }

    void applicationDidFinishLaunching(ui::Application&) override
    {
        window_ = std::make_shared<ui::Window>(ui::Rect(0, 0, 1024, 768));
        window_->setBackgroundColor(ui::Color::rgba(0.2f, 0.2f, 0.2f, 1));
        view_ = std::make_shared<gles::GLView>(kGLFrame);
        window_->addSubview(view_);
        auto button = std::make_shared<ui::Button>(kButtonFrame);
        button->setBackgroundColor(ui::Color::rgba(1, 0.8f, 0, 1));
        button->setTitle("Press");
        button->addAction([this](ui::Control*, const ui::Event*) { pressed(); }, ui::ControlEventTouchUpInside);
        window_->addSubview(button);
        window_->makeKeyAndVisible();

        context_ = gl_test::currentContext();
        const auto& f = gles::fbo();
        f.genFramebuffers(1, &framebuffer_);
        f.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
        f.genRenderbuffers(1, &renderbuffer_);
        f.bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer_);
        if (!context_ || !context_->renderbufferStorage(view_))
            std::exit(3);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer_);
        glViewport(0, 0, view_->drawableWidth(), view_->drawableHeight());
        glMatrixMode(GL_PROJECTION);
        glOrthof(0, 1, 0, 1, -1, 1);
        timer_ = fnd::Timer::scheduled(0.01, true, [this](fnd::Timer& timer) { cycle(timer); });
    }

private:
    void cycle(fnd::Timer& timer)
    {
        // Alternate pictures, so that every present changes the view; the
        // last one is red over blue.
        const bool last = ++cycles_ == kCycles;
        const uint8_t shade = last ? 255 : uint8_t(cycles_ * 4);
        if (!gles::Context::setCurrentContext(context_))
            std::exit(4);
        gl_test::fillQuad(0, 0.5f, 1, 0.5f, shade, 0, 0, 255);
        gl_test::fillQuad(0, 0, 1, 0.5f, 0, 0, shade, 255);
        if (!context_->presentRenderbuffer())
            std::exit(5);
        if (last) {
            timer.invalidate();
            std::ofstream(folder_ + "/ready") << cycles_;
        }
    }
    void pressed()
    {
        gl_test::fillQuad(0, 0, 1, 1, 0, 255, 0, 255);
        if (context_->presentRenderbuffer())
            std::ofstream(folder_ + "/clicked") << "yes";
    }

    std::string folder_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<gles::GLView> view_;
    gles::ContextRef context_;
    GLuint framebuffer_ = 0, renderbuffer_ = 0;
    std::shared_ptr<fnd::Timer> timer_;
    int cycles_ = 0;
};

TEST(GLWindowChild, ShowsAGLViewBesideAButton)
{
    if (!gl_test::childOutput())
        GTEST_SKIP() << "runs as the child of GLWindow";
    ui::Application::sharedApplication().setDelegate(std::make_shared<GLWindowDelegate>(gl_test::childOutput()));
    ui::FrontEndOptions options;
    options.quitAfterSeconds = 60;
    EXPECT_EQ(ui::runWindow(options), 0);
}

}  // namespace
