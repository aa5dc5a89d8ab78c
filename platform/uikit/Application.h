#pragma once

#include "uikit/ApplicationDelegate.h"
#include "uikit/Responder.h"
#include "uikit/Types.h"

#include "foundation/Notification.h"
#include "foundation/Value.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Window;

// Notification names of the application (the platform's strings).
inline constexpr std::string_view kApplicationDidReceiveMemoryWarningNotification = fnd::kMemoryWarningNotification;
inline constexpr std::string_view kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr std::string_view kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr std::string_view kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr std::string_view kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr std::string_view kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
// Posted before the interface turns, the new InterfaceOrientation (as an
// integer) in the user information under the key below.
inline constexpr std::string_view kApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr std::string_view kApplicationStatusBarOrientationUserInfoKey =
    "UIApplicationStatusBarOrientationUserInfoKey";

// Remote-notification types (bit mask of registerForRemoteNotificationTypes).
enum RemoteNotificationType : unsigned {
    RemoteNotificationTypeNone = 0,
    RemoteNotificationTypeBadge = 1 << 0,
    RemoteNotificationTypeSound = 1 << 1,
    RemoteNotificationTypeAlert = 1 << 2,
};

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// The scheme of a URL, lower case, or "" when it has none or a malformed one.
std::string schemeOf(const std::string& url);

// Opens the URLs of schemes no handler of the application registered: the
// desktop's own handlers (a browser for https). Asked with the URL's scheme,
// lower case and well-formed, beside the URL itself.
class URLSchemeFallback {
public:
    virtual ~URLSchemeFallback() = default;
    virtual bool canOpenURL(const std::string& scheme, const std::string& url) = 0;
    virtual bool openURL(const std::string& scheme, const std::string& url) = 0;
};

// The one application object: its delegate, its windows, URL opening and
// the life-cycle events the front ends report. Main thread only.
class Application : public Responder {
public:
    static Application& sharedApplication();
    // A shared pointer to the same object (for weak references).
    static std::shared_ptr<Application> shared();

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    Window* keyWindow() const;
    std::vector<std::shared_ptr<Window>> windows() const;
    // Where an overlay goes: the key window, else the first window, else null.
    Window* keyOrFirstWindow() const;

    // ---- URLs: a registry of scheme handlers stands in for other applications.
    using URLHandler = std::function<bool(const std::string& url)>;
    void registerURLScheme(const std::string& scheme, URLHandler handler);
    void unregisterURLScheme(const std::string& scheme);
    // NO for a URL without a scheme or with a scheme nobody handles.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    // Asked for schemes nobody registered; registered schemes keep winning.
    void setURLSchemeFallback(std::shared_ptr<URLSchemeFallback> fallback) { schemeFallback_ = std::move(fallback); }

    long applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(long n) { badgeNumber_ = n < 0 ? 0 : n; }

    // This platform has no push service: the delegate hears of the failure
    // on the next turn of the run loop.
    void registerForRemoteNotificationTypes(unsigned types);
    void unregisterForRemoteNotifications() {}
    static constexpr const char* kRemoteNotificationErrorDomain = "NSCocoaErrorDomain";
    static constexpr int64_t kRemoteNotificationUnsupportedCode = 3010;

    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents()
    {
        if (ignoring_ > 0)
            --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // The status bar's spinner: on while the network is in use. The one
    // member any thread may set (the HTTP engine's requests run on workers).
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_.store(visible); }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_.load(); }

    // The interface's orientation: the key window's root controller's, or
    // the window's own upright landscape without one.
    InterfaceOrientation statusBarOrientation() const;
    // How long the status bar takes to turn with the interface.
    double statusBarOrientationAnimationDuration() const { return 0.3; }

    // The desktop draws no status bar: this is the flag screens set and
    // restore, so that one that hides the bar can give it back as it found it.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation /*animation*/ = StatusBarAnimation::None)
    {
        statusBarHidden_ = hidden;
    }

    ApplicationState applicationState() const { return state_; }
    bool idleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool on) { idleTimerDisabled_ = on; }

    Responder* nextResponder() const override { return nullptr; }

    // ---- life cycle, reported by the front end
    bool launch(const fnd::Value& options = {});
    void enterBackground();
    void enterForeground();
    // The window lost or regained the input focus: the application stays
    // in the foreground but is not the one the user types into. Only an
    // active application resigns, only an inactive one becomes active again.
    void resignActive();
    void becomeActive();
    void terminate();
    void receiveMemoryWarning();
    // A URL the application is asked to open from outside.
    bool openURLFromOutside(const std::string& url, const std::string& sourceApplication = {});
    bool isTerminated() const { return terminated_; }

    // Forgets windows, alerts, handlers and the delegate: a fresh application
    // for the next test.
    void reset();

    // For windows.
    void addWindow(const std::shared_ptr<Window>& window);
    void removeWindow(const Window* window);
    void setKeyWindow(Window* window);

private:
    Application() = default;
    friend struct ApplicationMaker;

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<Window>> windows_;
    std::weak_ptr<Responder> keyWindow_;
    std::map<std::string, URLHandler> schemes_;
    std::shared_ptr<URLSchemeFallback> schemeFallback_;
    long badgeNumber_ = 0;
    int ignoring_ = 0;
    ApplicationState state_ = ApplicationState::Inactive;
    bool idleTimerDisabled_ = false;
    bool statusBarHidden_ = false;
    bool launched_ = false;
    bool terminated_ = false;
    std::atomic<bool> networkActivity_{false};
};

}  // namespace ui
