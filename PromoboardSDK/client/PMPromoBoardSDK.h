#pragma once

#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKWebService.h"

#include "uikit/Types.h"

#include "foundation/ObservationToken.h"
#include "foundation/Timer.h"
#include "foundation/Value.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class View;
}

// The host application's listener for the client's outcomes.
class PMSDKApplicationDelegate {
public:
    virtual ~PMSDKApplicationDelegate() = default;
    // "PMSDK:PUSH:NOTIFICATION_OPENED", "PMSDK:PUSH:NOTIFICATION_ABSENT" or
    // "PMSDK:PUSH:SDK_INITIALIZE" for openSDKNotificationID.
    virtual void SDKopenNotificationResult(const std::string& result) = 0;
};

// The one door of the promotion client. The application connects it at
// launch with its API key, sets the badge handling and hands it the push
// token; the main screen reads the pending count for its button's badge and
// opens the panel. Behind the class functions stands one process-wide
// instance owning the refresh timer, the usage session, the push token and
// the initialisation state.
//
// A badge request (a flag, the count, the push token) that the service
// refuses or that gets no reply goes again after kRetryDelay, twice as long
// after each failure of that request in a row, at most kMaximumRetries times;
// then it waits for the next occasion (the next launch, token or load).
//
// Threads: application calls, timers and every posted notification run on
// the main thread; refresh passes and the return to the foreground on the
// global queue; initialisation on a thread of its own. The flags shared
// between them are atomic.
class PMPromoBoardSDK final : public std::enable_shared_from_this<PMPromoBoardSDK> {
public:
    static constexpr const char* kMinimumSystemVersion = "4.0";
    static constexpr std::string_view kVersion = "1.1.5";
    static constexpr std::string_view kBuild = "5354274";
    // File-cache entries.
    static constexpr std::string_view kLastSDKTokenFile = "PMLastSDKToken";
    static constexpr std::string_view kManageBadgeCountFile = "PMManageBadgeCountFile";
    static constexpr std::string_view kManageBadgeCountRemoteFile = "PMManageBadgeCountFileRemote";
    static constexpr std::string_view kBadgeCountFile = "PMBadgeCountFile";
    static constexpr std::string_view kRecoCountFile = "PMRecoCountFile";
    static constexpr std::string_view kBackgroundTimeFile = "backgroundTS";
    static constexpr std::string_view kUserEmailFile = "@PMFileUserEmail";
    // Posted by the client.
    static constexpr std::string_view kInitializingNotification = "PMSDKisInitializing";
    static constexpr std::string_view kInitializedNotification = "PMSDKisInitialized";
    static constexpr std::string_view kCloseSDKNotification = "kPMSDKcloseSDK";
    static constexpr std::string_view kForceResetSessionNotification = "kPMSDKforceResetSessionID";
    static constexpr std::string_view kNotificationsUnloadedNotification = "PMNotificationsHaveBeenUnLoaded";

    static constexpr int kBadgeService = 302;
    static constexpr int kExtraBadgeService = 303;
    static constexpr double kDefaultRefreshRate = 120;
    static constexpr double kMinRefreshRate = 15;
    static constexpr double kMaxRefreshRate = 86400;
    static constexpr double kRetryDelay = 8;  // the first; doubled after each failure
    static constexpr int kMaximumRetries = 3;
    static constexpr double kPushRetryDelay = 1;
    static constexpr int kPushMaxRetries = 30;
    static constexpr double kNewSessionAfter = 600;
    static constexpr size_t kPushTokenBytes = 32;
    // The panel's images, fetched ahead under the static image root.
    static const std::vector<std::string>& panelImagePaths();

    // Where the panel plugs in. Until it is set, an initialised client's
    // panel openers only log.
    struct PanelHooks {
        std::function<void()> show;
        std::function<void()> showFeedback;
        // Embedded panel: with a frame, or of the default size.
        std::function<std::shared_ptr<ui::View>(std::optional<ui::Rect> frame)> embed;
        // The tap on the live list's row (opening one notification).
        std::function<void(size_t row)> openRow;
    };
    static void setPanelHooks(PanelHooks hooks);
    static PanelHooks currentPanelHooks();

    static std::shared_ptr<PMPromoBoardSDK> sharedInstance();

    // ---- what the application calls
    static bool connectWithAPIKey(const std::string& apiKey);
    static void handleBadgeCountLocallyAndRemotely(bool handle);
    static void handleBadgeCountLocally(bool handle);
    static void registerPushToken(const fnd::Value& token);
    static int numberOfPendingNotifications();
    // The panel; or, when it cannot show anything new, an alert saying why:
    // no network ("PLEASE_CONNECT_TO_INTERNET"), or a network on which the
    // service does not answer ("PROMPT_SERVICE_UNREACHABLE"). When the last
    // request found the service unreachable, the service is asked again
    // first, and the answer to that request decides: a service that is back
    // opens the panel on the list it has just given.
    static void presentNotifications();

    // ---- what the client offers besides
    static bool connectWithAPIKey(const std::string& apiKey, int delay);
    static bool initWithAPIkey(const std::string& apiKey, int delay);
    // The start-up itself; false when refused.
    static bool initWithAPIkey(const std::string& apiKey);
    static void abortInitialization();
    static bool isInitialized();
    static bool isDisplayed();
    static void useGradients(fnd::Value gradients);
    static void useFullScreenStyle();
    static void useCustomValues(fnd::Value pairs);
    static void pause();
    static void resume();
    static void showFeedbackButton(bool show);
    static void setApplicationDelegate(std::weak_ptr<PMSDKApplicationDelegate> delegate);
    static void setUserID(std::string identifier);
    // No address forgets the stored one.
    static bool setUserEmail(const std::optional<std::string>& email, bool modifiable);
    static bool createAction(const std::string& name, PMSDKConfig::CustomTrigger action);
    static bool setDataValue(const std::string& key, fnd::Value value);
    static void presentFeedback();
    static std::shared_ptr<ui::View> promoboardViewWithFrame(ui::Rect frame);
    static std::shared_ptr<ui::View> promoboardView();
    static void closeNotifications();
    static void resetCache();
    static std::string sharedUDID();
    static std::string getSessionID();
    static std::string getAFSDKVersionInfo();
    static void openSDKNotificationID(int identifier);

    // ---- notification and timer targets
    void didEnterBackground();
    void didEnterForeground();
    void resetSessionID();
    void notifsUnloaded();
    void refreshNotificationData();
    void updateBadgeCountServerSide();
    void resetTimer();
    void reachabilityChanged();
    // The answer to the badge request `request` ("badgecount", "count",
    // "extraBadgeInfo", "registerpushtoken"): the service's reply, or the
    // error of a request that got none.
    void badgeRequestAnswered(const std::string& request, const fnd::Value& result,
                              const std::optional<fnd::Error>& error);

    // The flag pass: local = the client sets the icon's badge, remote = the
    // service keeps the count for pushes.
    void handleBadgeCount(bool locally, bool remotely);
    // The stored refresh rate, or 120 s when none or out of range.
    static double refreshRate();

    bool sdkInitialized() const { return sdkInitialized_; }
    // An initialisation's thread is running (tests wait for it to end).
    bool isInitializing() const { return initializing_; }
    // A tap on News is waiting for the service's answer before it shows
    // anything (tests wait for it to end).
    bool isAskingTheService() const { return newsAsked_; }
    // The interval of the armed refresh timer, 0 when none (tests).
    double armedRefreshInterval() const;
    int delayInitTime() const { return delayInitTime_; }

    // Unstarted, no timer, no retry waiting, no observers (tests).
    void resetForTesting();

    PMPromoBoardSDK() = default;

private:
    void initializeSDK();
    void postDelayInitialize();
    void armTimer(double interval);
    void sendBadgeRequest(std::string requestName, fnd::Value::Dictionary fields, int service = kBadgeService);
    // The request succeeded: its next failure waits kRetryDelay again.
    void badgeRequestSucceeded(const std::string& request);
    // The request failed: `call` runs after the request's next delay, unless
    // a retry of it is already waiting or it has had its retries.
    void retryBadgeRequest(const std::string& request, std::function<void(PMPromoBoardSDK&)> call);
    void observeServerSideUpdates(bool observe);
    void openNotificationStep(int identifier);
    void lookUpNotification(int identifier);
    static void report(const std::string& result);
    // "Error" and the text of `messageKey`, with Close, on the main thread.
    static void showErrorAlert(const char* messageKey);
    static void showPanel();
    static void post(std::string_view name);

    std::atomic<int> delayInitTime_ = 0;
    std::atomic<bool> sdkInitialized_ = false;
    std::atomic<bool> abortInitialization_ = false;
    std::atomic<bool> initializing_ = false;
    std::atomic<bool> newsAsked_ = false;  // a tap's question to the service is under way
    std::atomic<int> recoCount_ = 0;
    std::atomic<int> sentBadgeCount_ = 0;
    mutable std::mutex lock_;  // the fields below
    std::shared_ptr<fnd::Timer> sdkRefreshTimer_;
    double armedInterval_ = 0;
    std::string sessionID_;
    std::optional<fnd::Data> pushTokenAsNSData_;
    std::vector<fnd::ObservationToken> observers_;
    fnd::ObservationToken serverSideObserver_;
    struct BadgeRetries {
        int failuresInARow = 0;
        bool waiting = false;
    };
    std::map<std::string, BadgeRetries> badgeRetries_;  // by request name
};
