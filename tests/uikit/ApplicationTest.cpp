#include "uikit/Application.h"
#include "uikit/ActivityIndicatorView.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/Label.h"
#include "uikit/ProgressView.h"
#include "uikit/Switch.h"
#include "uikit/Window.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ui;

namespace {

class Delegate : public ApplicationDelegate {
public:
    std::vector<std::string> log;
    std::shared_ptr<Window> window_;
    std::shared_ptr<Window> window() const override { return window_; }
    bool applicationDidFinishLaunchingWithOptions(Application& app, const fnd::Value&) override
    {
        log.push_back("launch");
        window_ = std::make_shared<Window>(Rect(0, 0, 1024, 768));
        window_->makeKeyAndVisible();
        app.registerForRemoteNotificationTypes(RemoteNotificationTypeBadge | RemoteNotificationTypeSound |
                                               RemoteNotificationTypeAlert);
        return true;
    }
    void applicationDidEnterBackground(Application&) override { log.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { log.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { log.push_back("terminate"); }
    bool applicationHandleOpenURL(Application&, const std::string& url) override
    {
        log.push_back("open " + url);
        return true;
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const fnd::Error& e) override
    {
        log.push_back("push failed: " + e.localizedDescription());
    }
};

}  // namespace

TEST(Application, LifeCycleReachesTheDelegate)
{
    HeadlessDriver driver;
    Application& app = Application::sharedApplication();
    auto delegate = std::make_shared<Delegate>();
    app.setDelegate(delegate);
    ASSERT_TRUE(app.launch());
    EXPECT_FALSE(app.launch()) << "once only";
    EXPECT_EQ(app.keyWindow(), delegate->window_.get());
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    driver.runUntilIdle();
    app.enterBackground();
    app.enterBackground();
    app.enterForeground();
    EXPECT_TRUE(app.openURLFromOutside("fb123://authorize#token=x"));
    app.terminate();
    EXPECT_EQ(
        delegate->log,
        (std::vector<std::string>{"launch", "push failed: remote notifications are not supported on this platform",
                                  "background", "foreground", "open fb123://authorize#token=x", "terminate"}));
}

TEST(Application, URLSchemesAnswerOnlyWhenRegistered)
{
    HeadlessDriver driver;
    Application& app = Application::sharedApplication();
    std::vector<std::string> opened;
    app.registerURLScheme("itms-apps", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::pair<const char*, bool> cases[] = {
        {"itms-apps://itunes.example/app/id1", true},
        {"ITMS-APPS://upper/case/scheme", true},
        {"http://example.com", false},
        {"no scheme at all", false},
        {"", false},
        {":nothing", false},
        {"1abc://digits-first", false},
    };
    for (auto& [url, can] : cases) {
        EXPECT_EQ(app.canOpenURL(url), can) << url;
        EXPECT_EQ(app.openURL(url), can) << url;
    }
    EXPECT_EQ(opened.size(), 2u);
    app.unregisterURLScheme("itms-apps");
    EXPECT_FALSE(app.canOpenURL("itms-apps://x"));

    app.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
    app.setApplicationIconBadgeNumber(-2);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

// Answers for "https" only, writing down what it was asked.
class RecordingFallback : public URLSchemeFallback {
public:
    bool canOpenURL(const std::string& scheme, const std::string& url) override
    {
        asked.push_back(scheme + " " + url);
        return scheme == "https";
    }
    bool openURL(const std::string& scheme, const std::string& url) override
    {
        opened.push_back(url);
        return scheme == "https";
    }
    std::vector<std::string> asked, opened;
};

TEST(Application, TheFallbackOpensOnlySchemesNobodyRegistered)
{
    HeadlessDriver driver;
    Application& app = Application::sharedApplication();
    auto fallback = std::make_shared<RecordingFallback>();
    app.setURLSchemeFallback(fallback);
    int mine = 0;
    app.registerURLScheme("https", [&](const std::string&) {
        ++mine;
        return true;
    });
    EXPECT_TRUE(app.openURL("https://registered.example/"));
    EXPECT_EQ(mine, 1);
    EXPECT_TRUE(fallback->opened.empty()) << "a registered scheme wins";

    app.unregisterURLScheme("https");
    EXPECT_TRUE(app.canOpenURL("HTTPS://example.test/x"));
    EXPECT_TRUE(app.openURL("https://example.test/a b"));
    EXPECT_FALSE(app.canOpenURL("other://x"));
    EXPECT_FALSE(app.openURL("no scheme"));
    EXPECT_EQ(fallback->asked, (std::vector<std::string>{"https HTTPS://example.test/x", "other other://x"}));
    EXPECT_EQ(fallback->opened, std::vector<std::string>{"https://example.test/a b"});

    // A fresh application asks nobody.
    app.reset();
    EXPECT_FALSE(app.canOpenURL("https://example.test/"));
    EXPECT_EQ(fallback->asked.size(), 2u);
}

TEST(Application, TheNetworkActivityFlagIsSetFromWorkersAndResetWithTheApplication)
{
    Application& app = Application::sharedApplication();
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&app, i] {
            for (int k = 0; k < 1000; ++k)
                app.setNetworkActivityIndicatorVisible((i + k) % 2 == 0);
        });
    for (auto& worker : workers)
        worker.join();
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    app.reset();
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible()) << "a fresh application shows no activity";
}

TEST(Application, TheStatusBarFlagIsKeptForTheScreenThatRestoresItAndResetWithTheApplication)
{
    Application& app = Application::sharedApplication();
    EXPECT_FALSE(app.isStatusBarHidden());
    app.setStatusBarHidden(true, StatusBarAnimation::Fade);
    EXPECT_TRUE(app.isStatusBarHidden());
    app.setStatusBarHidden(false, StatusBarAnimation::None);
    EXPECT_FALSE(app.isStatusBarHidden());
    app.setStatusBarHidden(true);
    app.reset();
    EXPECT_FALSE(app.isStatusBarHidden()) << "a fresh application shows its bar";
}

TEST(SmallControls, ActivityIndicatorProgressAndSwitch)
{
    HeadlessDriver driver;
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->bounds().size, (Size{37, 37}));
    EXPECT_TRUE(spinner->isHidden()) << "hidden while stopped";
    driver.window().addSubview(spinner);
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    driver.advance(1.0 / 12);
    driver.advance(1.0 / 12);
    EXPECT_EQ(spinner->step(), 2);
    spinner->stopAnimating();
    driver.advance(1);
    EXPECT_EQ(spinner->step(), 2);
    EXPECT_TRUE(spinner->isHidden());

    auto progress = std::make_shared<ProgressView>(Rect(0, 0, 100, 10));
    for (auto [in, out] : {std::pair{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}}) {
        progress->setProgress(in);
        EXPECT_EQ(progress->progress(), out);
    }
    progress->setProgress(std::nanf(""));
    EXPECT_EQ(progress->progress(), 0.0f);

    auto sw = std::make_shared<Switch>(Rect(200, 200, 10, 10));
    EXPECT_EQ(sw->frame(), Rect(200, 200, 79, 27));
    driver.window().addSubview(sw);
    int changes = 0;
    sw->addAction([&](Control*, const Event*) { ++changes; }, ControlEventValueChanged);
    sw->setOn(true);
    EXPECT_EQ(changes, 0) << "code sends no event";
    driver.tap(Point{230, 210});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(changes, 1);
    driver.render();
}

TEST(SmallControls, LabelsMeasureAndShrinkText)
{
    auto label = std::make_shared<Label>(Rect(0, 0, 60, 20));
    label->setFont(Font::systemFont(14));
    label->setText("A long title for the label");
    const Size natural = label->sizeThatFits(Size{});
    EXPECT_GT(natural.width, 60);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(6);
    EXPECT_LT(label->fontToDraw().size, 14);
    EXPECT_GE(label->fontToDraw().size, 6);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    const Size wrapped = label->sizeThatFits(Size{60, 0});
    EXPECT_LE(wrapped.width, 60);
    EXPECT_GT(wrapped.height, natural.height);
    label->sizeToFit();
    EXPECT_EQ(label->bounds().size.height, wrapped.height);
}

// A label given several lines wraps by word in every mode but clipping; the
// truncating ones (the default among them) only end a single line.
TEST(SmallControls, ALabelOfSeveralLinesWrapsWhateverItsTruncation)
{
    const Font font = Font::systemFont(14);
    for (LineBreakMode mode : {LineBreakMode::TailTruncation, LineBreakMode::HeadTruncation,
                               LineBreakMode::MiddleTruncation, LineBreakMode::WordWrap}) {
        for (int lines : {0, 2}) {
            auto label = std::make_shared<Label>(Rect(0, 0, 80, 200));
            label->setFont(font);
            label->setText("A notice far too long for one line of the label");
            label->setLineBreakMode(mode);
            label->setNumberOfLines(lines);
            const Rect drawn = label->textRectForBounds(label->bounds(), lines);
            EXPECT_GT(drawn.height(), 1.5f * font.lineHeight()) << int(mode) << " with " << lines << " lines";
            if (lines == 2) {
                EXPECT_LE(drawn.height(), 2 * font.lineHeight() + 1) << int(mode);
            }
            EXPECT_GT(label->sizeThatFits(Size{80, 0}).height, 1.5f * font.lineHeight()) << int(mode);
        }
    }
    auto single = std::make_shared<Label>(Rect(0, 0, 80, 200));
    single->setFont(font);
    single->setText("A notice far too long for one line of the label");
    EXPECT_LT(single->textRectForBounds(single->bounds(), 1).height(), 1.5f * font.lineHeight())
        << "one line stays one line";
    single->setNumberOfLines(0);
    single->setLineBreakMode(LineBreakMode::Clip);
    EXPECT_LT(single->textRectForBounds(single->bounds(), 0).height(), 1.5f * font.lineHeight())
        << "clipping keeps to one line";
}

TEST(Application, DeviceOrientationNotificationsOnlyWhileAskedFor)
{
    Device& device = Device::currentDevice();
    EXPECT_EQ(device.userInterfaceIdiom(), UserInterfaceIdiom::Pad);
    EXPECT_TRUE(isLandscape(device.orientation()));
    int changes = 0;
    int observerTag = 0;
    fnd::NotificationCenter::defaultCenter().addObserver(&observerTag, kDeviceOrientationDidChangeNotification, nullptr,
                                                         [&](const fnd::Notification&) { ++changes; });
    device.setOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(changes, 0);
    device.beginGeneratingDeviceOrientationNotifications();
    device.beginGeneratingDeviceOrientationNotifications();
    device.endGeneratingDeviceOrientationNotifications();
    device.setOrientation(DeviceOrientation::LandscapeRight);
    device.setOrientation(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(changes, 1);
    device.endGeneratingDeviceOrientationNotifications();
    device.setOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(changes, 1);
    device.setOrientation(DeviceOrientation::LandscapeRight);
    fnd::NotificationCenter::defaultCenter().removeObserver(&observerTag);
}
