#pragma once

#include "webclient_ui/WCAutorotatingViewController.h"

#include "uikit/NavigationBar.h"
#include "uikit/TableView.h"
#include "uikit/TextField.h"

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class WCHTTPRequest;

inline constexpr std::string_view kWCAuthenticationDialogProxyPrompt = "Login to this secure proxy server.";
inline constexpr std::string_view kWCAuthenticationDialogServerPrompt = "Login to this secure server.";
inline constexpr std::string_view kWCAuthenticationDialogClearFooter = "Password will be sent in the clear.";
inline constexpr std::string_view kWCAuthenticationDialogSecureFooter = "Password will be sent securely.";

// The sheet that asks the user for a user name, a password and, for NTLM, a
// domain, when a request meets a challenge nothing else could answer. One
// dialog shows at a time; requests that need one meanwhile wait in a
// class-wide queue, and one answer serves every waiting request for the
// same host, port, scheme and realm. Main thread only.
class WCAuthenticationDialog : public WCAutorotatingViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    enum Type : int32_t { kServer = 0, kProxy = 1 };

    WCAuthenticationDialog();
    ~WCAuthenticationDialog() override;

    // Makes this dialog the one the request engine shows for challenges.
    static void installAsRequestDialog();
    // Shows a dialog for the request, or queues the request while one shows.
    static void presentAuthenticationDialogForRequest(std::shared_ptr<WCHTTPRequest> request);
    // The class operation `dismiss`: the shown dialog goes, animated.
    static void dismissShownDialog();
    static std::shared_ptr<WCAuthenticationDialog> shownDialog();
    static std::vector<std::shared_ptr<WCHTTPRequest>> queuedRequests();
    // Takes the first waiting request off the queue and shows its dialog.
    static void presentNextDialog();

    const std::shared_ptr<WCHTTPRequest>& request() const { return request_; }
    int32_t type() const { return type_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<WCAutorotatingViewController>& presentingController() const { return presentingController_; }
    bool didEnableRotationNotifications() const { return didEnableRotationNotifications_; }
    ui::NavigationBar* navigationBar() const { return navigationBar_.get(); }

    void dismiss();
    void show();
    // The prompt for the device's orientation, and the bar and form fitted to it.
    void showTitle();
    void cancelAuthenticationFromDialog();
    void loginWithCredentialsFromDialog();
    // The queued requests the answer also serves, in queue order, then this
    // dialog's own.
    std::vector<std::shared_ptr<WCHTTPRequest>> requestsRequiringTheseCredentials() const;

    ui::TextField* textFieldInRow(int row, int section) const;
    ui::TextField* usernameField() const { return textFieldInRow(0, 0); }
    ui::TextField* passwordField() const { return textFieldInRow(1, 0); }
    ui::TextField* domainField() const { return textFieldInRow(0, 1); }

    // The phone layout (observed only on a phone).
    void keyboardWillShow(const fnd::Notification& notification);
    void orientationChanged();

    void viewDidDisappear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::string tableViewTitleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::string tableViewTitleForFooterInSection(ui::TableView& tableView, int section) override;
    std::optional<ui::Float> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<ui::Float> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;

private:
    // The dialog is gone (or could not be shown): the class forgets it and
    // shows the next waiting request's.
    void leave();
    void addNavigationBar();
    void presentFromHiddenController();
    // The scheme of the challenge the dialog answers (proxy or server).
    std::string challengeScheme() const;
    bool asksForDomain() const;

    std::shared_ptr<WCHTTPRequest> request_;
    int32_t type_ = kServer;
    bool answered_ = false;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<WCAutorotatingViewController> presentingController_;
    bool didEnableRotationNotifications_ = false;
    std::shared_ptr<ui::NavigationBar> navigationBar_;
    fnd::ObservationToken keyboardObservation_, orientationObservation_;
};
