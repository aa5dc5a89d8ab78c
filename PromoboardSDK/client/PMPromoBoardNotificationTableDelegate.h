#pragma once

#include "PromoboardSDK/client/PMSDKNotification.h"
#include "PromoboardSDK/service/PMSDKWebService.h"

#include "uikit/AlertView.h"
#include "uikit/TableView.h"

#include "foundation/Timer.h"
#include "foundation/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PMSDKAlertViewPrompt;

// The promotion client's notification store: the live list the panel shows
// and the badges count, loaded from the service (service 300) or from a
// recent copy in the file cache, kept per type in the type caches, and
// filtered by the service's display rules (type limits, read state, release
// and expiry, repeat count and interval, recall and disappearance).
//
// Threads. Loads run on their callers' threads (the facade's refresh passes
// and its initialisation thread), answers on the request layer's thread,
// read marks on the main thread. One recursive mutex serialises the store's
// files (every read-change-save of an entry and each whole load); the live
// list has its own recursive lock, always taken after the files' one, and
// neither is held while a notification is posted and waited for on the main
// thread (the main thread may be waiting for either).
//
// The panel's table. The shared instance is the table's data source and
// delegate (`table->setDataSource(store)`, `table->setDelegate(store)`): one
// section, a row per live notification, and what a tap does
// (PMNotificationListTaps.cpp). A tap asks the panel through notifications
// posted on the main thread with the store as object: kOpenURLNotification
// (userInfo {"url", "url_type": "customURL", "where": "safari" or "inapp"})
// opens an address, kOpenFeedbackFormNotification the feedback form; after a
// custom action the panel is closed by PMPromoBoardSDK::closeNotifications()
// ("kPMSDKcloseSDK"). A tap marks its notification read at once, but one
// whose page opens in the panel: that request carries, as the user object
// kPageOutcomeKey, what marks it read once the page shows, and a page that
// never shows leaves it unread. The list may change on another thread
// between the row count and a cell or tap: a row past the end gives an empty
// cell and an ignored tap.
class PMPromoBoardNotificationTableDelegate final
    : public PMWSResponder,
      public ui::TableViewDataSource,
      public ui::TableViewDelegate,
      public ui::AlertViewDelegate,
      public std::enable_shared_from_this<PMPromoBoardNotificationTableDelegate> {
public:
    // File-cache entries.
    static constexpr std::string_view kNotificationsFile = "PMNotificationsFile";
    static constexpr std::string_view kTypesFile = "PMFileTypes";
    static constexpr std::string_view kReadFile = "PMReadNotificationsFile";
    static constexpr std::string_view kReadTimeFile = "PMReadTimeNotificationsFile";
    static constexpr std::string_view kDisappearedFile = "PMDisappearedNotificationsFile";
    static constexpr std::string_view kDisappearFile = "PMDisappearFile";
    static constexpr std::string_view kRecalledFile = "PMRecalledFile";
    static constexpr std::string_view kLastTimestampFile = "PMLastTimestampFile";
    static constexpr std::string_view kAutoRefreshRateFile = "PMAutoRefreshRateFile";
    static constexpr std::string_view kUserAppDeviceInfoFile = "PMUserAppDeviceInfoFile";
    static std::string typeCacheName(int type) { return "PMType" + std::to_string(type) + "Cache"; }

    // Notifications posted on the main thread (waited for).
    static constexpr std::string_view kCounterNeedsUpdateNotification = "PMNotificationNotificationsCounterNeedsUpdate";
    static constexpr std::string_view kWindowNeedsReloadNotification = "PMNotificationWindowNeedsReload";
    static constexpr std::string_view kMarkAsReadCheckNotification = "PMSDKcheckIfMarkAsReadNeedsDisable";
    static constexpr std::string_view kBadgeServerSideNotification = "PMBadgeCounterServerSideNeedsUpdate";
    // What a tap asks of the panel (object: the store).
    static constexpr std::string_view kOpenURLNotification = "PMNotificationWindowOpenURL";
    static constexpr std::string_view kOpenFeedbackFormNotification = "PMNotificationOpenFeedbackForm";
    // The user object of a kOpenURLNotification that opens a tapped
    // notification's page in the panel: a PMPBWebView::PageOutcome.
    static constexpr std::string_view kPageOutcomeKey = "pageOutcome";

    static constexpr int kNotificationsService = 300;
    static constexpr double kListFreshness = 1800;     // a cached list this young is used unasked
    static constexpr double kForcedAfter = 1800;       // a poll this old forces a request
    static constexpr double kErrorFallbackAge = 7200;  // on an error, a list this young is reused
    static constexpr double kAnswerTimeOut = 20;
    static constexpr double kDefaultDisappearTime = 86400;
    static constexpr int kTimedOutCode = 50;
    static constexpr int kReadPriority = 999;
    static constexpr int64_t kMaxCount = 9999;  // a notification's "count" is clamped to 0..kMaxCount

    static std::shared_ptr<PMPromoBoardNotificationTableDelegate> sharedInstance();

    // ---- class side (on the shared instance)
    static void loadNotificationsWithForceRefresh(bool force, bool isAutoRefresh);
    // Asks the service now (a forced load), or joins the load under way,
    // and runs `then` on the main thread once that load has ended, however
    // it ended: what the service answered is then known
    // (PMSDKWebService::serviceUnreachable).
    static void refreshThen(std::function<void()> then);
    static int numOfPendingNotifications(bool includeRecommendations);
    static void refreshTimedOut();
    static void saveNotifications();
    static void saveNotificationsOfType(int type);
    static void mergeAndLoadNotificationsWithCache();
    static void makeNotificationsDisappear();
    static void checkNotificationsThatHaveBeenRead();
    static void saveNotificationsThatHaveBeenRead();
    // The same, with this identifier among them even when a load has just
    // replaced the record it was marked on (that mark would be lost).
    static void saveNotificationsThatHaveBeenRead(int identifier);
    static void saveReadTimeForNotificationID(int identifier);
    static void cleanExpiredNotifications();
    static void sortNotifications();
    static void updateAndSetPRINTED(const PMSDKNotificationRef& notification);
    static bool isAppInstalledWithHandler(const std::string& handler);
    // Hooks kept for the service's filters; nothing to do yet.
    static void checkFilters() {}
    static void checkNotifications() {}

    // ---- instance side
    void PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error) override;
    void updateTypeLimitDefinitions(const fnd::Value::Array& definitions);
    void saveRecalledNotifications();
    bool idIsRecalled(int identifier) const;

    // A copy of the live list, and the list replaced (both under its lock).
    std::vector<PMSDKNotificationRef> notifications() const;
    void setNotifications(std::vector<PMSDKNotificationRef> list);
    // Runs `body` with the list under its lock (never wait for the main thread inside).
    template <class Body>
    auto withNotifications(Body body)
    {
        std::lock_guard guard(listLock_);
        return body(notifications_);
    }
    // The "target_appid" of the first live notification of that identifier
    // that has one (usage events).
    std::optional<std::string> targetAppID(int identifier) const;

    bool isRefreshing() const { return isRefreshing_; }
    std::weak_ptr<ui::View> notificationWindow() const;
    void setNotificationWindow(std::weak_ptr<ui::View> window);
    std::vector<int> notificationsAlreadyMarkedAsPrinted() const;
    void clearNotificationsAlreadyMarkedAsPrinted();
    fnd::Value::Array recalledNotifications() const;
    void setRecalledNotifications(fnd::Value::Array recalled);
    // The service's clock: its last poll, else now (seconds since 1970).
    double utcDate();

    // ---- the panel's table (main thread)
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    ui::Float tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    // Also the facade's way of opening one notification.
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // The custom-action alert's only button: nothing to do.
    void alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int /*buttonIndex*/) override {}
    // The prompt of the last tap that asked one, or none.
    std::shared_ptr<PMSDKAlertViewPrompt> mainPrompt() const;

    // Everything back to a fresh store (tests; files are the cache's).
    void resetForTesting();

    PMPromoBoardNotificationTableDelegate() = default;

private:
    void load(bool force, bool isAutoRefresh);
    // The load once this caller has set isRefreshing.
    void loadClaimed(bool force, bool isAutoRefresh);
    // Every way out of a load: no longer refreshing, and whoever waits for
    // its end (refreshThen) is called.
    void endLoad();
    bool useCachedList();
    void sendRequest(bool isAutoRefresh);
    void armTimeOut();
    void stopTimeOut();
    void applyAnswerKeys(const fnd::Value::Dictionary& answer);
    void takeNotifications(const fnd::Value& objects);
    void finishLoad();
    void showErrorAlertIfDisplayed() const;
    void postCounterUpdate() const;
    static void post(std::string_view name, fnd::Value userInfo = {});

    // Taps (PMNotificationListTaps.cpp). openAddress answers how the tap goes
    // on: it ends there (the link's application is missing), its page opens
    // in the panel (read once shown), or it opens elsewhere or asks first
    // (read at once); runCustomAction whether an action ran.
    enum class Opening { EndedHere, InPanel, Elsewhere };
    Opening openAddress(const PMSDKNotificationRef& record, int type, const fnd::Value& raw, ui::TableView& tableView,
                        const ui::IndexPath& indexPath);
    void openPageInPanel(const PMSDKNotificationRef& record, fnd::Value where, ui::TableView& tableView);
    // The tap's read mark (unless a test notification), its event and the
    // counter; the row's cell shows it read when there is a row.
    void markOpened(const PMSDKNotificationRef& record, ui::TableView& tableView,
                    const std::optional<ui::IndexPath>& indexPath);
    // The same once the tapped notification's page has shown.
    void markOpenedOnceShown(const PMSDKNotificationRef& tapped, ui::TableView& tableView);
    bool runCustomAction(const fnd::Value& raw);
    void showPrompt(std::shared_ptr<PMSDKAlertViewPrompt> prompt, int identifier);
    void setMainPrompt(std::shared_ptr<PMSDKAlertViewPrompt> prompt);
    void postToPanel(std::string_view name, fnd::Value userInfo = {});

    // Display rules (PMNotificationDisplayRules.cpp).
    void mergeAndLoad();
    void makeDisappear();
    void saveList();
    void saveType(int type);
    void checkRead();
    void saveRead(std::optional<int> marked);
    void saveReadTime(int identifier);
    void cleanExpired();
    void sort();
    std::vector<int> typesInDefinitions() const;

    mutable std::recursive_mutex filesLock_;
    mutable std::recursive_mutex listLock_;
    std::vector<PMSDKNotificationRef> notifications_;
    mutable std::mutex windowLock_;
    std::weak_ptr<ui::View> notificationWindow_;
    mutable std::mutex printedLock_;
    std::vector<int> notificationsAlreadyMarkedAsPrinted_;
    mutable std::mutex recalledLock_;
    fnd::Value::Array recalledNotifications_;
    std::mutex utcLock_;
    std::optional<double> utcDate_;
    std::atomic<bool> isRefreshing_ = false;
    std::mutex loadEndLock_;  // the end of a load against refreshThen's look at isRefreshing_
    std::vector<std::function<void()>> whenLoaded_;
    std::mutex timerLock_;
    std::shared_ptr<fnd::Timer> refreshTimer_;
    mutable std::mutex promptLock_;
    std::shared_ptr<PMSDKAlertViewPrompt> mainPrompt_;
};
