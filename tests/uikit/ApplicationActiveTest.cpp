// The window's input focus: lost, the application resigns (it stays in the
// foreground); regained, it becomes active again. Each change is told once.

#include "support/ChildProcess.h"
#include "support/EditorWindow.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include "uikit/Application.h"
#include "uikit/ApplicationMain.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/Window.h"

#include "foundation/Clock.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ui;

namespace {

class ActiveDelegate : public ApplicationDelegate {
public:
    std::vector<std::string>& log;
    explicit ActiveDelegate(std::vector<std::string>& events) : log(events) {}
    void applicationDidBecomeActive(Application&) override { log.push_back("delegate active"); }
    void applicationWillResignActive(Application&) override { log.push_back("delegate resign"); }
    void applicationDidEnterBackground(Application&) override { log.push_back("delegate background"); }
    void applicationWillEnterForeground(Application&) override { log.push_back("delegate foreground"); }
};

}  // namespace

TEST(ApplicationActive, FocusLostAndRegainedAreToldOnceEach)
{
    const struct {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> events;
        ApplicationState finalState;
    } cases[] = {
        {"lost, regained",
         {"resign", "resign", "become", "become"},
         {"delegate resign", "note resign", "delegate active", "note active"},
         ApplicationState::Active},
        {"lost, then minimised and restored",
         {"resign", "background", "resign", "foreground", "become"},
         {"delegate resign", "note resign", "delegate background", "delegate foreground", "delegate active",
          "note active"},
         ApplicationState::Active},
        {"minimised, then the focus lost and regained",
         {"background", "resign", "become"},
         {"delegate resign", "note resign", "delegate background"},
         ApplicationState::Background},
        {"after the end", {"terminate", "resign", "become"}, {}, ApplicationState::Active},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessDriver driver;
        Application& app = Application::sharedApplication();
        std::vector<std::string> events;
        app.setDelegate(std::make_shared<ActiveDelegate>(events));
        ASSERT_TRUE(app.launch());
        EXPECT_EQ(app.applicationState(), ApplicationState::Active);
        events.clear();
        auto& centre = fnd::NotificationCenter::defaultCenter();
        auto resigned = centre.addObserver(std::string(kApplicationWillResignActiveNotification), nullptr,
                                           [&](const fnd::Notification&) { events.push_back("note resign"); });
        auto became = centre.addObserver(std::string(kApplicationDidBecomeActiveNotification), nullptr,
                                         [&](const fnd::Notification&) { events.push_back("note active"); });
        for (const std::string& step : c.steps) {
            if (step == "resign") {
                app.resignActive();
            } else if (step == "become") {
                app.becomeActive();
            } else if (step == "background") {
                app.enterBackground();
            } else if (step == "foreground") {
                app.enterForeground();
            } else {
                app.terminate();
            }
        }
        centre.removeObserver(resigned);
        centre.removeObserver(became);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(app.applicationState(), c.finalState);
    }
}

TEST(ApplicationActive, NothingBecomesActiveBeforeTheLaunch)
{
    HeadlessDriver driver;
    Application& app = Application::sharedApplication();
    std::vector<std::string> events;
    app.setDelegate(std::make_shared<ActiveDelegate>(events));
    app.becomeActive();
    app.resignActive();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(app.applicationState(), ApplicationState::Inactive);
}

namespace {

// Records the changes and, once launched, runs `script` on the loop: the
// window front end's own loop, between its event polls.
class FocusDelegate : public ApplicationDelegate {
public:
    int resigned = 0, became = 0;
    std::function<void()> script;
    std::shared_ptr<Window> window_;
    std::shared_ptr<Window> window() const override { return window_; }
    bool applicationDidFinishLaunchingWithOptions(Application&, const fnd::Value&) override
    {
        window_ = std::make_shared<Window>(Rect(0, 0, 1024, 768));
        window_->makeKeyAndVisible();
        fnd::RunLoop::main().post(script);
        return true;
    }
    void applicationDidBecomeActive(Application&) override { ++became; }
    void applicationWillResignActive(Application&) override { ++resigned; }
};

// Runs `step` on a later turn once `ready` holds (at most 20 real seconds;
// then the application ends and the test reports what it saw).
void when(const std::function<bool()>& ready, const std::function<void()>& step, double deadline)
{
    fnd::RunLoop::main().post([=] {
        if (ready() || fnd::Clock::monotonic()->now() > deadline)
            step();
        else
            when(ready, step, deadline);
    });
}

}  // namespace

TEST(ApplicationFocusWindow, AWindowLosingAndRegainingTheFocusResignsOnceAndBecomesActiveOnce)
{
    const testing_support::WindowTools tools = testing_support::findWindowTools();
    if (!tools.missing.empty())
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps installs them); missing:" << tools.missing;
    const auto xmessage = testing_support::findProgram("xmessage");
    ASSERT_TRUE(xmessage) << "xmessage (x11-utils) gives the focus somewhere else";
    const std::string dir = testing_support::makeTempFolder("focus");
    const std::string log = dir + "/display.log";
    testing_support::VirtualDisplay display(dir, log);
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not come up; see " << log;
    testing_support::ScopedEnvironment screen("DISPLAY", display.name());
    testing_support::ScopedEnvironment driverName("SDL_VIDEODRIVER", "x11");
    testing_support::ChildProcess other({*xmessage, "-name", "other", "-title", "Other", "other"}, {}, log);

    auto xdo = [&](std::vector<std::string> args) {
        args.insert(args.begin(), tools.xdotool);
        testing_support::ChildProcess run(args, {}, log);
        return run.waitExit(10) == std::optional<int>(0);
    };
    auto focus = [&](const std::string& title) {
        return xdo({"search", "--sync", "--name", "^" + title + "$", "windowfocus", "--sync", "%1"});
    };

    Application& app = Application::sharedApplication();
    auto delegate = std::make_shared<FocusDelegate>();
    int resignedAfterFocus = -1, becameAfterFocus = -1;
    std::vector<std::string> failures;
    const double deadline = fnd::Clock::monotonic()->now() + 20;
    delegate->script = [&] {
        if (!focus("Focus Test") || !focus("Other"))
            failures.push_back("xdotool could not move the focus; see " + log);
        when([&] { return delegate->resigned == 1; },
             [&] {
                 resignedAfterFocus = delegate->resigned;
                 if (!focus("Focus Test"))
                     failures.push_back("xdotool could not give the focus back; see " + log);
                 when([&] { return delegate->became == 2; },
                      [&] {
                          becameAfterFocus = delegate->became;
                          app.terminate();
                      },
                      deadline);
             },
             deadline);
    };
    app.setDelegate(delegate);
    FrontEndOptions options;
    options.windowTitle = "Focus Test";
    options.quitAfterSeconds = 30;
    EXPECT_EQ(runWindow(options), 0);
    EXPECT_TRUE(failures.empty()) << failures.front();
    // The launch made it active once; the focus lost and regained once each.
    EXPECT_EQ(resignedAfterFocus, 1);
    EXPECT_EQ(becameAfterFocus, 2);
    EXPECT_EQ(delegate->resigned, 1);
    EXPECT_EQ(delegate->became, 2);
    app.reset();
}
