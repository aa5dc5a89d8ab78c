#pragma once

#include "ShareManager/PhotoAppLink/PALAppInfo.h"

#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/ObservationToken.h"

#include <memory>
#include <vector>

class PALMoreAppsController;

class PALMoreAppsControllerDelegate {
public:
    virtual ~PALMoreAppsControllerDelegate() = default;
    // The screen wants to close; a delegate answering closes it.
    virtual bool respondsToFinishedWithMoreAppsController() const { return false; }
    virtual void finishedWithMoreAppsController(PALMoreAppsController& /*controller*/, bool /*leavingApp*/) {}
};

// The partner applications to get from the store, one drawn row each with a
// store button. Must be inside a navigation controller.
class PALMoreAppsController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "PALAppInfoCell";
    static constexpr int kCellViewTag = 1042;
    static constexpr ui::Float kRowHeight = 86;

    PALMoreAppsController();

    std::shared_ptr<PALMoreAppsControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PALMoreAppsControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const PALAppList& additionalApps() const { return additionalApps_; }
    ui::TableView* tableView() const { return tableView_.get(); }

    void storeButtonTapped(ui::Control* sender);
    void cancel();
    void dismissWithLeavingApp(bool leaving);
    bool isPresentedModally() const;
    void applicationDidBecomeActive();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAll; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    ui::Float tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<PALMoreAppsControllerDelegate> delegate_;
    PALAppList additionalApps_;
    std::shared_ptr<ui::TableView> tableView_;
    fnd::ObservationToken becomeActiveObservation_;  // last: its block uses the members above
};
