// URLs given from outside: the socket a second start of the program hands
// its URL over, what the listener takes and drops, and the schemes the
// application answers.

#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "uikit/Application.h"
#include "uikit/ApplicationMain.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/OpenURLChannel.h"
#include "uikit/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using testing_support::ChildProcess;
using testing_support::LogCapture;
using testing_support::ScopedEnvironment;

namespace {

class URLDelegate : public ui::ApplicationDelegate {
public:
    std::vector<std::string> opened;
    bool applicationHandleOpenURL(ui::Application&, const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
};

// The channel of this test process, every accepted URL going to the
// application as the window front end's does.
struct Listening {
    std::shared_ptr<URLDelegate> delegate = std::make_shared<URLDelegate>();
    std::unique_ptr<ui::OpenURLChannel> channel;

    explicit Listening(const std::string& path)
    {
        ui::Application::sharedApplication().setDelegate(delegate);
        auto made = ui::OpenURLChannel::listen(
            path, [](const std::string& url) { ui::Application::sharedApplication().openURLFromOutside(url); });
        if (made)
            channel = std::move(*made);
        else
            ADD_FAILURE() << made.error().localizedDescription();
    }
    bool waitForURLs(size_t count)
    {
        return fnd::RunLoop::main().runUntil([&] { return delegate->opened.size() >= count; }, 20);
    }
};

// A socket file left by an instance that ended without removing it.
void leaveStaleSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

}  // namespace

TEST(OpenURLChannel, TheSocketIsInThePrivateRuntimeFolderElseInThePreferencesFolder)
{
    const std::string preferences = fnd::Paths::preferencesDirectory();
    EXPECT_EQ(ui::OpenURLChannel::socketPath(), preferences + "/open-url.socket") << "KESTROVA_HOME set";

    const std::string runtime = testing_support::makeTempFolder("runtime");
    // A folder left open to others is made private again.
    ASSERT_EQ(::mkdir((runtime + "/kestrova").c_str(), 0755), 0);
    {
        ScopedEnvironment home("KESTROVA_HOME", std::nullopt);
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(ui::OpenURLChannel::socketPath(), runtime + "/kestrova/open-url.socket");
        struct stat st {};
        ASSERT_EQ(::stat((runtime + "/kestrova").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    {
        ScopedEnvironment home("KESTROVA_HOME", testing_support::testHome());
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(ui::OpenURLChannel::socketPath(), preferences + "/open-url.socket") << "KESTROVA_HOME wins";
    }
}

TEST(OpenURLChannel, AStaleSocketIsReplacedAndALiveOneKept)
{
    ui::HeadlessDriver driver;
    const std::string path = ui::OpenURLChannel::socketPath();
    leaveStaleSocket(path);
    EXPECT_FALSE(ui::OpenURLChannel::sendToRunningInstance(path, "fb1://authorize#a")) << "nobody listens";

    Listening instance(path);
    ASSERT_TRUE(instance.channel);
    LogCapture log;
    EXPECT_FALSE(ui::OpenURLChannel::listen(path, {})) << "a second instance must not take the socket";
    EXPECT_TRUE(ui::OpenURLChannel::sendToRunningInstance(path, "fb1://authorize#b"));
    ASSERT_TRUE(instance.waitForURLs(1));
    EXPECT_EQ(instance.delegate->opened, std::vector<std::string>{"fb1://authorize#b"});
    EXPECT_EQ(log.text(), "") << "the second instance's check is no message";

    instance.channel.reset();
    EXPECT_FALSE(fnd::FileManager::fileExists(path)) << "the socket goes with its listener";
}

TEST(OpenURLChannel, MalformedMessagesAreDroppedAndNeverLogged)
{
    ui::HeadlessDriver driver;
    const std::string path = ui::OpenURLChannel::socketPath();
    Listening instance(path);
    ASSERT_TRUE(instance.channel);
    LogCapture log;
    const std::string token = "SECRETTOKEN";
    const struct {
        const char* name;
        std::string message;
        const char* logged;
    } cases[] = {
        {"65 KiB", "fb1://authorize#access_token=" + token + std::string(65 * 1024, 'x'), "more than 65536 bytes"},
        {"not UTF-8", "fb1://authorize#access_token=" + token + "\xff\xfe", "not UTF-8"},
        {"no scheme", "access_token=" + token, "not a URL with a scheme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        ASSERT_TRUE(ui::OpenURLChannel::sendToRunningInstance(path, c.message));
        // A good URL after it: once it has arrived, the bad one was read.
        ASSERT_TRUE(ui::OpenURLChannel::sendToRunningInstance(path, "fb1://authorize#access_token=" + token));
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !instance.delegate->opened.empty(); }, 20));
        EXPECT_EQ(instance.delegate->opened, std::vector<std::string>{"fb1://authorize#access_token=" + token});
        instance.delegate->opened.clear();
        EXPECT_EQ(log.count(c.logged), 1u) << log.text();
        EXPECT_FALSE(log.contains(token)) << "no URL in the log: " << log.text();
    }
}

TEST(OpenURLChannel, DeclaredSchemesAnswerOnTheNextTurnAsIfFromOutside)
{
    ui::HeadlessDriver driver;
    const std::string resources = testing_support::makeTempFolder("bundle");
    std::ofstream(resources + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key>"
           "<array><string>X-Kestrova-Test</string><string>not a scheme</string></array></dict></array>"
           "</dict></plist>\n";
    ScopedEnvironment bundle("KESTROVA_RESOURCES", resources);
    LogCapture log;
    const std::vector<std::string> schemes = ui::applicationURLSchemes({"fb000000000000", "x-kestrova-test"});
    EXPECT_EQ(schemes, (std::vector<std::string>{"x-kestrova-test", "fb000000000000"}));
    EXPECT_TRUE(log.contains("\"not a scheme\" is malformed")) << log.text();

    ui::Application& app = ui::Application::sharedApplication();
    auto delegate = std::make_shared<URLDelegate>();
    app.setDelegate(delegate);
    ui::registerApplicationURLSchemes(app, schemes);
    EXPECT_TRUE(app.openURL("x-kestrova-test://done?x=1"));
    EXPECT_TRUE(delegate->opened.empty()) << "not within the caller's turn";
    driver.runUntilIdle();
    EXPECT_EQ(delegate->opened, std::vector<std::string>{"x-kestrova-test://done?x=1"});
}

TEST(OpenURLChannel, TheCommandLineTakesOneURLAndTheSchemesQuestion)
{
    using Kind = ui::FrontEndOptions::Kind;
    const struct {
        std::vector<std::string> args;
        bool ok;
        Kind kind;
        std::string url;
    } cases[] = {
        {{"fb000000000000://authorize#x"}, true, Kind::Window, "fb000000000000://authorize#x"},
        {{"--quit-after", "3", "x-test:a"}, true, Kind::Window, "x-test:a"},
        {{"--url-schemes"}, true, Kind::URLSchemes, ""},
        {{"a:1", "b:2"}, false, Kind::Window, ""},
        {{"--headless", "/tmp/a.png", "fb1://x"}, false, Kind::Window, ""},
        {{"no-scheme-here"}, false, Kind::Window, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto options = ui::parseFrontEndOptions(c.args);
        ASSERT_EQ(bool(options), c.ok);
        if (c.ok) {
            EXPECT_EQ(options->kind, c.kind);
            EXPECT_EQ(options->url, c.url);
        } else {
            EXPECT_EQ(options.error().localizedDescription().find("://"), std::string::npos)
                << "a refused URL is not quoted back: " << options.error().localizedDescription();
        }
    }
}

// The built program started with a URL while this process listens.
TEST(OpenURLChannel, ASecondStartHandsItsURLOverAndEndsWithoutAWindow)
{
    ui::HeadlessDriver driver;
    Listening instance(ui::OpenURLChannel::socketPath());
    ASSERT_TRUE(instance.channel);
    const std::string output = testing_support::makeTempFolder("child") + "/output.txt";
    // With no display a window could not open: the program would end with 1.
    ChildProcess child({KESTROVA_APP_PATH, "fb000000000000://authorize#x"},
                       {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"}, output);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(
        fnd::RunLoop::main().runUntil([&] { return !child.running() && !instance.delegate->opened.empty(); }, 30))
        << testing_support::readFileText(output);
    EXPECT_EQ(child.waitExit(0), 0) << testing_support::readFileText(output);
    driver.runUntilIdle();
    EXPECT_EQ(instance.delegate->opened, std::vector<std::string>{"fb000000000000://authorize#x"});
}

TEST(OpenURLChannel, TheProgramPrintsItsSchemesAndTheDesktopEntryNamesThem)
{
    const std::string dir = testing_support::makeTempFolder("schemes");
    const std::string resources = dir + "/bundle";
    ASSERT_TRUE(fnd::FileManager::createDirectory(resources).ok());
    std::ofstream(resources + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key>"
           "<array><string>x-kestrova-test</string></array></dict></array></dict></plist>\n";
    testing_support::writeSettingsFile("facebook_app_id = 000000000000\n");
    const std::string output = dir + "/schemes.txt";
    {
        ChildProcess child({KESTROVA_APP_PATH, "--url-schemes"}, {"KESTROVA_RESOURCES=" + resources}, output);
        ASSERT_EQ(child.waitExit(30), 0) << testing_support::readFileText(output);
    }
    EXPECT_EQ(testing_support::readFileText(output), "x-kestrova-test\nfb000000000000\n");

    // The entry step of scripts/run, in a desktop of the test's own.
    const std::string script = testing_support::fixturePath("../../scripts/desktop-entry");
    ASSERT_TRUE(fnd::FileManager::fileExists(script)) << script;
    const std::vector<std::string> desktop = {"XDG_DATA_HOME=" + dir + "/data", "XDG_CONFIG_HOME=" + dir + "/config",
                                              "KESTROVA_RESOURCES=" + resources};
    {
        std::vector<std::string> env = desktop;
        ChildProcess step({"/bin/bash", script, KESTROVA_APP_PATH}, env, dir + "/entry.log");
        ASSERT_EQ(step.waitExit(60), 0) << testing_support::readFileText(dir + "/entry.log");
    }
    const std::string entry = testing_support::readFileText(dir + "/data/applications/kestrova.desktop");
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/x-kestrova-test;x-scheme-handler/fb000000000000;"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find(" %u"), std::string::npos) << entry;
    for (const std::string scheme : {"fb000000000000", "x-kestrova-test"}) {
        const std::string answer = dir + "/query-" + scheme + ".txt";
        ChildProcess query({"/usr/bin/xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, desktop, answer);
        ASSERT_EQ(query.waitExit(30), 0) << testing_support::readFileText(answer);
        EXPECT_EQ(testing_support::readFileText(answer), "kestrova.desktop\n") << scheme;
    }
}

namespace {

// Opens a window, then records the URLs it gets, ending the application
// once it has `expected` of them.
class FirstInstanceDelegate : public ui::ApplicationDelegate {
public:
    std::vector<std::string> events;
    size_t expected = 2;
    std::function<void()> onLaunch;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::Window> window() const override { return window_; }
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value&) override
    {
        events.push_back("launch");
        window_ = std::make_shared<ui::Window>(ui::Rect(0, 0, 1024, 768));
        window_->makeKeyAndVisible();
        if (onLaunch)
            onLaunch();
        return true;
    }
    bool applicationHandleOpenURL(ui::Application& app, const std::string& url) override
    {
        events.push_back(url);
        if (events.size() > expected)
            app.terminate();
        return true;
    }
};

}  // namespace

TEST(OpenURLChannelWindow, WithNoInstanceTheProgramListensAndOpensItsOwnURLOnceLaunched)
{
    const std::optional<std::string> xvfb = testing_support::findProgram("Xvfb");
    if (!xvfb)
        GTEST_SKIP() << "needs Xvfb (scripts/deps installs it)";
    const std::string dir = testing_support::makeTempFolder("first");
    testing_support::VirtualDisplay display(dir, dir + "/display.log");
    ASSERT_TRUE(display.isRunning()) << "Xvfb did not come up";
    ScopedEnvironment screen("DISPLAY", display.name());
    ScopedEnvironment driverName("SDL_VIDEODRIVER", "x11");
    const std::string path = ui::OpenURLChannel::socketPath();
    leaveStaleSocket(path);

    auto delegate = std::make_shared<FirstInstanceDelegate>();
    // A later start hands its URL to this one, which listens by then.
    delegate->onLaunch = [&] {
        fnd::RunLoop::main().post([&] {
            if (!ui::OpenURLChannel::sendToRunningInstance(path, "x-test://second"))
                ui::Application::sharedApplication().terminate();
        });
    };
    LogCapture log;
    const char* argv[] = {"kestrova", "--quit-after", "30", "x-test://first#token"};
    EXPECT_EQ(ui::ApplicationMain(4, const_cast<char**>(argv), [&] { return delegate; }), 0);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"launch", "x-test://first#token", "x-test://second"}));
    EXPECT_FALSE(fnd::FileManager::fileExists(path)) << "the socket goes with the instance";
    EXPECT_FALSE(log.contains("token")) << log.text();
}
