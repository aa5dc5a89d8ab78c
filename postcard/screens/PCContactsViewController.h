#pragma once

#include "postcard/screens/PCAddressViewController.h"
#include "postcard/screens/PCOrderManagerHolder.h"
#include "postcard/session/PCContactsManager.h"
#include "postcard/session/PCKeyValueObserving.h"

#include "uikit/Button.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/ObservationToken.h"
#include "foundation/Value.h"

#include <memory>
#include <string>

class PCOrderManager;

// The step where the user picks who receives the postcard: the account's
// address book kept by the service, any number of rows selected, recipients
// added, changed and deleted there, and on going on the selected ones become
// the order's recipients. The billing situation for them is fetched behind
// the loading overlay; once it is there the order screen follows.
class PCContactsViewController : public ui::ViewController,
                                 public PCOrderManagerHolder,
                                 public PCAddressViewControllerDelegate,
                                 public PCContactsManagerDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr const char* kNibName = "Postcard.framework/Resources/PCContactsView";
    static constexpr const char* kContactsIdentifier = "PCContactsIdentifier";
    static constexpr const char* kErrorIdentifier = "PCContactsErrorIdentifier";
    static constexpr const char* kLoadingIdentifier = "PCContactsLoadingIdentifier";
    static constexpr const char* kMemberImage = "Postcard.framework/Resources/magic_logo.png";
    static constexpr const char* kPendingMemberImage = "Postcard.framework/Resources/magic_logo_gray.png";
    static constexpr int kLoadingLabelTag = 2794;
    static constexpr int kActivityIndicatorTag = 1794;
    // The overlay stays this long after the billing reply, so that it is
    // still up while the order screen slides in.
    static constexpr double kLoadingHideDelay = 0.85;
    static constexpr ui::Float kEdgeRowHeight = 62;
    static constexpr ui::Float kInnerRowHeight = 58;

    // The screen for an order; the host's recipients come first, selected.
    static std::shared_ptr<PCContactsViewController> initWithOrderManager(std::shared_ptr<PCOrderManager> orderManager);
    // Registers the interface file and the screen with the flow router.
    static void registerScreen();

    explicit PCContactsViewController(std::shared_ptr<PCOrderManager> orderManager);

    std::shared_ptr<PCOrderManager> orderManager() const override { return orderManager_; }
    PCContactsManager& contactsManager() const { return *contactsManager_; }
    // The address form in use, if any.
    PCAddressViewController* addressController() const { return addressController_.get(); }
    bool shouldShowError() const { return shouldShowError_; }
    bool isEditing() const { return editing_; }

    // Actions.
    void addButtonTouched();
    void continueButtonTouched();
    void _editButtonTouched();
    void _doneButtonTouched();
    void _errorButtonTouched();
    void setEditing(bool editing, bool animated);
    void _updateRecipientTitleCount();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    // The address form.
    void addressViewControllerDidFinishWithNewAddress(PCAddressViewController& controller,
                                                      const std::optional<fnd::Value>& address, bool verified) override;

    // The address book.
    void contactsManagerDidFailReadingContacts(PCContactsManager& manager) override;
    void contactsManagerDidFinishCreatingContact(PCContactsManager& manager,
                                                 const std::optional<fnd::Error>& error) override;
    void contactsManagerDidFinishUpdatingContact(PCContactsManager& manager,
                                                 const std::optional<fnd::Error>& error) override;

    // The list.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    ui::Float tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) override;
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                     const ui::IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }

    // ---- outlets, set by the interface file
    ui::TableView* tableView() const { return tableView_.get(); }
    void setTableView(std::shared_ptr<ui::TableView> tableView) { tableView_ = std::move(tableView); }
    ui::Button* continueButton() const { return continueButton_.get(); }
    void setContinueButton(std::shared_ptr<ui::Button> button) { continueButton_ = std::move(button); }
    ui::View* footerView() const { return footerView_.get(); }
    void setFooterView(std::shared_ptr<ui::View> view) { footerView_ = std::move(view); }

private:
    static void registerInterface();
    // Rows are contacts (rather than the one loading, empty or error row).
    bool listsContacts() const;
    std::shared_ptr<ui::TableViewCell> contactCell(ui::TableView& tableView, const ui::IndexPath& indexPath);
    std::shared_ptr<ui::TableViewCell> errorCell(ui::TableView& tableView);
    std::shared_ptr<ui::TableViewCell> loadingCell(ui::TableView& tableView);
    std::shared_ptr<ui::View> makeReadErrorView();
    // The footer while the host's recipients wait for the service's list.
    bool wantsFooter() const;
    // Edit or Done by the editing mode, none for an empty book.
    void showEditButton(bool animated);
    void contactsChanged();
    void billingInfoChanged();
    void billingInfoFailed();
    // Takes the form's overlay down; an error is shown over the form, which
    // stays for a correction (true), else the caller closes it.
    bool keepFormForError(const std::optional<fnd::Error>& error);
    // Pops the change form and forgets it.
    void closeChangeForm();
    void forgetAddressController();
    bool isInNavigationStack(const ui::ViewController& controller) const;

    std::shared_ptr<PCContactsManager> contactsManager_;
    std::shared_ptr<PCOrderManager> orderManager_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> continueButton_;
    std::shared_ptr<ui::View> footerView_;
    bool shouldShowError_ = false;
    bool editing_ = false;
    // Set while a confirmed delete updates the table itself.
    bool deletingRow_ = false;
    std::shared_ptr<PCAddressViewController> addressController_;

    PCKeyValueObservable::Registration contactsObservation_;
    PCKeyValueObservable::Registration billingInfoObservation_;
    fnd::ObservationToken billingFailureObservation_;
};
