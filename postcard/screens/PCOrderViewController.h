#pragma once

#include "postcard/screens/PCOrderManagerHolder.h"
#include "postcard/session/PCKeyValueObserving.h"
#include "postcard/session/PCOrderManager.h"
#include "postcard/views/PCCreditCardView.h"

#include "uikit/AlertView.h"
#include "uikit/Control.h"
#include "uikit/Label.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/ObservationToken.h"
#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class PCAvatarManager;
class PCPhotoManager;
class PCProductView;

// The last step of an order: the card as it will be printed, what it costs,
// the payment block and the chosen recipients. The order button checks the
// card entered, then lets the order manager do every network step; an
// accepted order opens the confirmation, a failed one says why and stays,
// so that the user can correct the card and try again. Leaving the screen
// (back to the recipients) forgets the order's recipients and billing.
class PCOrderViewController : public ui::ViewController,
                              public PCOrderManagerHolder,
                              public PCOrderManagerDelegate,
                              public PCCreditCardViewDataSource,
                              public PCCreditCardViewDelegate,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::AlertViewDelegate {
public:
    static constexpr const char* kNibName = "Postcard.framework/Resources/PCOrderView";
    static constexpr const char* kCellIdentifier = "PCOrderViewCell";
    static constexpr int kSeparatorTag = 9242;
    static constexpr int kNameLabelTag = 3369;

    static std::shared_ptr<PCOrderViewController> initWithOrderManager(std::shared_ptr<PCOrderManager> orderManager);
    // Registers the interface files and the screen with the flow router.
    static void registerScreen();

    explicit PCOrderViewController(std::shared_ptr<PCOrderManager> orderManager);

    std::shared_ptr<PCOrderManager> orderManager() const override { return orderManager_; }

    // Checks the card form, then places the order; the same card again
    // after an order whose outcome is unknown asks first ("Order Again?").
    void orderButtonTouched(ui::Control* sender);
    void resignButtonTouched();
    // The answer to "Order Again?": its second button orders.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    // ---- the order
    fnd::Value creditCardInformationForCurrentOrder(PCOrderManager& manager) override;
    void orderManagerDidProcessOrder(PCOrderManager& manager) override;
    void orderManagerDidFail(PCOrderManager& manager, const fnd::Error& error) override;

    // ---- the payment block
    std::optional<std::string> stringForZipCodeInCreditCardView(PCCreditCardView& view) override;
    bool creditCardViewCanShowSavedCard(PCCreditCardView& view) override;
    std::optional<std::string> stringForSavedCardInCreditCardView(PCCreditCardView& view) override;
    bool respondsToShowCreditsOnly() const override { return true; }
    bool showCreditsOnlyInCreditCardView(PCCreditCardView& view) override;
    bool respondsToNumberOfCredits() const override { return true; }
    int usedNumberOfCreditsInCreditCardView(PCCreditCardView& view) override;
    int displayedNumberOfCreditsInCreditCardView(PCCreditCardView& view) override;
    void creditCardViewWillTransitionToState(PCCreditCardView& view, int state, float duration) override;

    // ---- the recipients
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    ui::Float tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- outlets, set by the interface file
    ui::TableView* orderTableView() const { return tableView_.get(); }
    void setOrderTableView(std::shared_ptr<ui::TableView> view) { tableView_ = std::move(view); }
    ui::View* totalView() const { return totalView_.get(); }
    void setTotalView(std::shared_ptr<ui::View> view) { totalView_ = std::move(view); }
    ui::Label* totalLabel() const { return totalLabel_.get(); }
    void setTotalLabel(std::shared_ptr<ui::Label> label) { totalLabel_ = std::move(label); }
    ui::View* remainderView() const { return remainderView_.get(); }
    void setRemainderView(std::shared_ptr<ui::View> view) { remainderView_ = std::move(view); }
    PCProductView* productView() const { return productView_.get(); }
    void setProductView(std::shared_ptr<PCProductView> view) { productView_ = std::move(view); }

    PCCreditCardView* creditCardView() const { return creditCardView_.get(); }

private:
    static void registerInterfaces();
    // The navigation controller's view, which the busy overlay covers (the
    // screen's own outside one).
    ui::View& overlayHost();
    void keyboardWillShow(const fnd::Value& userInfo);
    // Runs the order behind "Processing..."; `bottom`: asked by the green
    // button rather than the bar's.
    void placeOrder(bool bottom);

    std::shared_ptr<PCOrderManager> orderManager_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> totalView_;
    std::shared_ptr<ui::Label> totalLabel_;
    std::shared_ptr<ui::View> remainderView_;
    std::shared_ptr<PCCreditCardView> creditCardView_;
    std::shared_ptr<PCProductView> productView_;
    std::shared_ptr<PCAvatarManager> avatarManager_;
    std::shared_ptr<PCPhotoManager> photoManager_;
    // "Order Again?" while it is up, and which button asked.
    std::shared_ptr<ui::AlertView> reorderQuestion_;
    bool reorderFromBottom_ = false;

    // The preview's profile photo and print photo.
    PCKeyValueObservable::Registration cardPictures_;
    fnd::ObservationToken keyboardShowObservation_;
};
