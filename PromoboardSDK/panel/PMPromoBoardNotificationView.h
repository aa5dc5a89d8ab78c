#pragma once

#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/panel/PMPBWebView.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationFooterView.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationHeaderView.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationPoweredByView.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Label.h"
#include "uikit/TableView.h"
#include "uikit/View.h"

#include "foundation/NotificationCenter.h"
#include "foundation/ObservationToken.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PMPromoBoardNotificationTableDelegate;

// The promotion client's own overlay: the stored notifications as a list
// under a header with the close control, a footer (feedback, mark all read,
// back), a powered-by strip, and the shared in-panel web view that slides or
// fades in over the list. It lies directly on the key window above a dimming
// view, and removes itself from there when it closes; the window holds it
// meanwhile. The list's rows and taps belong to the store, the table's data
// source and delegate.
//
// Made by the factories (observers and target-actions need the panel's own
// weak pointer). Main thread only; the store's list is read under its lock.
class PMPromoBoardNotificationView final : public ui::View, public PMPromoBoardNotificationFooterViewDelegate {
public:
    // View tags.
    static constexpr int kHeaderTag = 801;
    static constexpr int kMainViewTag = 802;
    static constexpr int kPoweredByTag = 803;
    static constexpr int kCloseTargetTag = 199999;
    static constexpr int kEmbeddedBackgroundTag = 488;
    // The plate behind header, body and strip.
    static constexpr float _kBorderBlack[4] = {0, 0, 0, 0.85f};
    static constexpr ui::Float kFooterHeight = 40;
    static constexpr ui::Float kPoweredByHeight = 16;
    static constexpr double kFadeDuration = 0.25;
    static constexpr double kPageAnimationDuration = 0.4;
    static constexpr double kFirstRefreshCheck = 0.3;
    static constexpr double kRefreshCheckInterval = 0.4;
    static constexpr float kPadScale = 0.6f;

    // Posted by the panel (main thread, waited for, no object).
    static constexpr std::string_view kLoadedNotification = "PMNotificationsHaveBeenLoaded";
    static constexpr std::string_view kUnloadedNotification = "PMNotificationsHaveBeenUnLoaded";

    // The feedback form under the web host, and the empty page a closed page leaves.
    static constexpr std::string_view kFeedbackFormPath = "ws/sdk/generic/v1/feedback/feedbackForm.php";
    static constexpr std::string_view kBlankPage = "<html><body></body></html>";

    // ---- creation
    static std::shared_ptr<PMPromoBoardNotificationView> init();
    static std::shared_ptr<PMPromoBoardNotificationView> initWithFrame(const ui::Rect& frame);
    ~PMPromoBoardNotificationView() override;

    // ---- showing
    void show();
    std::shared_ptr<PMPromoBoardNotificationView> show2();
    void showFeedback();

    // ---- actions
    void actionClose(ui::Control* sender);
    void actionSendFeedback(ui::Control* sender) override;
    void actionClear(ui::Control* sender) override;
    void closeWebView();
    void removeWebView();
    // Opens the page over the list (style 1 slides up, 2 fades in); nothing
    // while a page is open. `outcome` hears once how the opening ended.
    void loadWebViewWithURL(const std::string& url, int animationType, PMPBWebView::PageOutcome outcome = {});

    // ---- queries and small operations
    void reloadTable();
    void checkIfWeNeedToDisableMarkAllAsRead();
    void canWeShowTable();
    void hideEntireWindow();
    void reshowEntireWindow();
    void removeNotificationWindowObjects();
    using EndSelector = void (PMPromoBoardNotificationView::*)();
    void fadeNotificationWindowToAlpha(double alpha, EndSelector endSelector);
    void sizeToFitOrientation(bool transform);
    ui::AffineTransform transformForOrientation() const;
    bool shouldRotateToOrientation(int orientation) const { return orientation != _orientation; }
    void deviceOrientationDidChange();
    void addObservers();
    void removeObservers();
    void receivedNotificationEvent(const fnd::Notification& notification);

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void drawRect(const ui::Rect& rect) override;

    // ---- geometry, as pure functions
    // The frames at creation for a panel of `size` with the current style.
    struct Layout {
        ui::Rect header, body, table, spinner, footer, poweredBy;
    };
    static Layout layoutForSize(ui::Size size);
    // The plate drawn behind the header, body and strip.
    static ui::Rect plateRect(const ui::Rect& header, const ui::Rect& body);
    // The panel's bounds size and centre over `applicationFrame` for a
    // status-bar orientation (1..4).
    struct Placement {
        ui::Size size;
        ui::Point center;
    };
    static Placement placementForOrientation(const ui::Rect& applicationFrame, int orientation, bool pad);
    static ui::AffineTransform transformForOrientation(int orientation);
    // The status-bar orientation: this platform's window stays upright
    // whatever the device does.
    static int statusBarOrientation() { return 1; }

    // The feedback form's address: each value is escaped on its own, so
    // that an e-mail or data holding "+", "&", "#", "=" or letters outside
    // ASCII arrive as given.
    struct FeedbackForm {
        std::string webURL, apiKey, deviceID, email;
        bool modifiable = false;
        std::string customData, sdkVersion, locale, gradients;
    };
    static std::string feedbackFormURL(const FeedbackForm& form);
    // The form's fields from the configuration, the cache and the device.
    static FeedbackForm currentFeedbackForm();

    // The facade's way in: each opening makes a new panel.
    static PMPromoBoardSDK::PanelHooks panelHooks();

    // ---- fields
    const std::shared_ptr<ui::View>& _mainView() const { return mainView_; }
    const std::shared_ptr<ui::TableView>& _table() const { return table_; }
    const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::View>& fakeBiggerCloseButton() const { return fakeBiggerCloseButton_; }
    const std::shared_ptr<PMPromoBoardNotificationHeaderView>& tableHeaderView() const { return tableHeaderView_; }
    const std::shared_ptr<PMPromoBoardNotificationFooterView>& tableFooterView() const { return tableFooterView_; }
    const std::shared_ptr<PMPromoBoardNotificationPoweredByView>& poweredBy() const { return poweredBy_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& loadingSpinner() const { return loadingSpinner_; }
    const std::shared_ptr<ui::Label>& noNotifsLabel() const { return noNotifsLabel_; }
    const std::shared_ptr<PMPBWebView>& webview() const { return webview_; }
    int orientation() const { return _orientation; }
    bool webViewOpen() const { return webViewOpen_; }
    bool isDirectFeedbackOpen() const { return isDirectFeedbackOpen_; }
    int webViewAnimationStyle() const { return webViewAnimationStyle_; }
    void setWebViewAnimationStyle(int style) { webViewAnimationStyle_ = style; }

    explicit PMPromoBoardNotificationView(const ui::Rect& frame);

private:
    void build();
    void wrapForEmbedding();
    // Puts the panel on the key window (or the first) above its background.
    bool layIntoWindow(const ui::Color& background);
    void startWaitingForRefresh(bool touchFooter);
    void scheduleRefreshCheck(double delay);
    void closeWholePanel();
    static void recordCloseAndUpload();
    static bool hasNotifications();
    static void post(std::string_view name, fnd::Value userInfo = {});
    static void showAlertLater(const std::string& titleKey, const std::string& textKey, const std::string& buttonKey);
    std::weak_ptr<PMPromoBoardNotificationView> weakSelf();

    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<ui::View> fakeBiggerCloseButton_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<PMPromoBoardNotificationTableDelegate> tableDelegate_;
    std::shared_ptr<PMPromoBoardNotificationHeaderView> tableHeaderView_;
    std::shared_ptr<PMPromoBoardNotificationFooterView> tableFooterView_;
    std::shared_ptr<PMPromoBoardNotificationPoweredByView> poweredBy_;
    int _orientation = 1;
    std::shared_ptr<ui::ActivityIndicatorView> loadingSpinner_;
    std::shared_ptr<ui::Label> noNotifsLabel_;
    std::shared_ptr<PMPBWebView> webview_;
    std::shared_ptr<ui::View> mainView_;
    bool webViewOpen_ = false;
    bool isDirectFeedbackOpen_ = false;
    int webViewAnimationStyle_ = 0;
    std::vector<fnd::ObservationToken> observers_;
};
