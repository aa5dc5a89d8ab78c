#pragma once

#include "postcard/screens/PCAddressViewController.h"
#include "postcard/screens/PCAuthViewControllerDelegate.h"
#include "postcard/session/PCAuthManager.h"
#include "postcard/views/PCTextField.h"

#include "uikit/AlertView.h"
#include "uikit/Label.h"
#include "uikit/NavigationBar.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Signs the user in to the postcard service, or makes an account, before the
// recipients or the order can be shown. It asks for the e-mail address
// first; an existing account then needs its password, a new one the
// holder's postal address (the embedded address form), from which the
// account is made. The delegate hears once whether the user is signed in.
class PCAuthViewController : public ui::ViewController,
                             public PCAuthManagerDelegate,
                             public PCAddressViewControllerDelegate,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::TextFieldDelegate,
                             public ui::AlertViewDelegate,
                             public ui::NavigationBarDelegate {
public:
    static constexpr const char* kNibName = "Postcard.framework/Resources/PCAuthView";
    enum State : int { StateEmail = 0, StatePassword = 1, StateCreate = 2 };
    // The entry fields' tags, also their keys in `parameters`.
    enum FieldTag : int { kEmailTag = 0, kPasswordTag = 1 };
    static constexpr double kTransitionDuration = 0.35;
    static constexpr ui::Float kRowHeight = 50;

    static std::shared_ptr<PCAuthViewController> create();
    // Registers the interface file and the screen with the flow router.
    static void registerScreen();

    PCAuthViewController();

    std::shared_ptr<PCAuthViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PCAuthViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    int state() const { return type_; }
    const std::shared_ptr<PCAuthManager>& authManager() const { return authManager_; }
    const std::shared_ptr<PCAddressViewController>& addressController() const { return addressController_; }
    // Every entry field the table has made, the e-mail field first.
    const std::vector<std::shared_ptr<PCTextField>>& textfields() const { return textfields_; }
    // The entered values by field tag: the e-mail trimmed, the password as typed.
    const std::array<std::string, 2>& parameters() const { return parameters_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    // Actions.
    void _cancelButtonTouched();
    void _forgotButtonTouched();
    void _checkIfAccountExists();
    void _authenticateUser();
    void _transitionToState(int state);

    // The account requests' answers.
    void authManagerDidCheckIfAccountExists(bool exists) override;
    void authManagerDidAuthenticateUser(bool success, const std::optional<fnd::Error>& error) override;
    void authManagerDidCreateUser(bool success, const std::optional<fnd::Error>& error) override;
    void authManagerDidFinishForgotPassword() override;
    void authManagerDidFail(const std::optional<fnd::Error>& error) override;

    // The embedded address form of a new account.
    void addressViewControllerDidFinishWithNewAddress(PCAddressViewController& controller,
                                                      const std::optional<fnd::Value>& address, bool verified) override;

    // The entry table.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    ui::Float tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool respondsToTextFieldShouldReturn() const override { return true; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    // Going back from the password or the new account to the e-mail.
    bool navigationBarShouldPopItem(ui::NavigationBar& bar, ui::NavigationItem& item) override;

    // ---- outlets, set by the interface file
    ui::NavigationBar* navigationBar() const { return navigationBar_.get(); }
    void setNavigationBar(std::shared_ptr<ui::NavigationBar> bar) { navigationBar_ = std::move(bar); }
    ui::TableView* emailTableView() const { return emailTableView_.get(); }
    void setEmailTableView(std::shared_ptr<ui::TableView> table) { emailTableView_ = std::move(table); }
    ui::Label* headerLabel() const { return headerLabel_.get(); }
    void setHeaderLabel(std::shared_ptr<ui::Label> label) { headerLabel_ = std::move(label); }
    ui::Label* directionLabel() const { return directionLabel_.get(); }
    void setDirectionLabel(std::shared_ptr<ui::Label> label) { directionLabel_ = std::move(label); }
    ui::Label* secondaryLabel() const { return secondaryLabel_.get(); }
    void setSecondaryLabel(std::shared_ptr<ui::Label> label) { secondaryLabel_ = std::move(label); }

    // The password field of the entry row, when the row shows it.
    ui::TextField* passwordField() const;

private:
    static void registerInterface();
    void resignAllFields();
    void showLoadingView(bool animated);
    void hideLoadingView(bool force);
    void showError(const std::optional<fnd::Error>& error);
    // Logs the way out and tells the delegate, once: later ends (a second
    // Cancel while the screen goes away) are dropped.
    void finish(const char* event, bool authenticated);
    // A navigation item for the password or the new account, with Back.
    void pushItem(const std::string& title, std::shared_ptr<ui::BarButtonItem> rightItem);
    // The table's header view made `delta` points taller (or shorter).
    static void resizeTableHeader(ui::TableView& table, ui::Float delta);
    // The embedded form's Save, which this screen's bar shows in front of
    // the overlay (Back and Cancel stay in reach): off while the account is
    // made, so that a second tap does not verify and send the address again.
    void setFormSaveEnabled(bool enabled);

    std::weak_ptr<PCAuthViewControllerDelegate> delegate_;
    int type_ = StateEmail;
    std::shared_ptr<PCAuthManager> authManager_;
    std::shared_ptr<PCAddressViewController> addressController_;
    std::vector<std::shared_ptr<PCTextField>> textfields_;
    std::array<std::string, 2> parameters_;
    bool finished_ = false;

    std::shared_ptr<ui::NavigationBar> navigationBar_;
    std::shared_ptr<ui::TableView> emailTableView_;
    std::shared_ptr<ui::Label> headerLabel_;
    std::shared_ptr<ui::Label> directionLabel_;
    std::shared_ptr<ui::Label> secondaryLabel_;
};
