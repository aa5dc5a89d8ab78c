#include "postcard/screens/PCContactsViewController.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCPushNextScreen.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCOrderManager.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCContactsTableViewCell.h"
#include "postcard/views/PCErrorAlert.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewBuilders.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <algorithm>

namespace {

constexpr int kContactsRoute = 3;
constexpr const char* kRecipientsTitle = "Recipients";
constexpr ui::Float kLoadingRowTop = 80;

}  // namespace

std::shared_ptr<PCContactsViewController>
PCContactsViewController::initWithOrderManager(std::shared_ptr<PCOrderManager> orderManager)
{
    registerInterface();
    auto screen = std::make_shared<PCContactsViewController>(std::move(orderManager));
    screen->contactsManager_->setDelegate(screen->weakSelf<PCContactsManagerDelegate>());
    // Each goes on top: the last first, so that they keep the host's order.
    if (auto config = PCConfigManager::sharedManager()) {
        const fnd::Value& recipients = config->recipients();
        for (size_t i = recipients.isArray() ? recipients.count() : 0; i > 0; --i)
            screen->contactsManager_->preloadContact(recipients[i - 1]);
    }
    return screen;
}

PCContactsViewController::PCContactsViewController(std::shared_ptr<PCOrderManager> orderManager)
    : ui::ViewController(kNibName), contactsManager_(std::make_shared<PCContactsManager>()),
      orderManager_(std::move(orderManager))
{
    setTitle(kRecipientsTitle);
}

bool PCContactsViewController::listsContacts() const
{
    return contactsManager_->hasRetrievedContacts() && contactsManager_->numberOfContacts() > 0;
}

bool PCContactsViewController::wantsFooter() const
{
    auto config = PCConfigManager::sharedManager();
    const bool hostRecipients = config && config->recipients().isArray() && config->recipients().count() > 0;
    return hostRecipients && !contactsManager_->hasRetrievedAddressBookContacts();
}

void PCContactsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setEditing(false, false);
    _updateRecipientTitleCount();
    tableView_->setAllowsSelectionDuringEditing(true);

    auto weak = weakSelf<PCContactsViewController>();
    contactsObservation_ =
        contactsManager_->addObserver("contacts", PCKeyValueObservable::New | PCKeyValueObservable::Initial,
                                      [weak](std::string_view, const PCKeyValueChange& change) {
                                          auto self = weak.lock();
                                          if (self && !change.newValue.isNull())
                                              self->contactsChanged();
                                      });
    contactsManager_->retrieveContactsIfNeeded();
    if (orderManager_)
        billingInfoObservation_ = orderManager_->addObserver("billingInfo", PCKeyValueObservable::New,
                                                             [weak](std::string_view, const PCKeyValueChange& change) {
                                                                 auto self = weak.lock();
                                                                 if (self && !change.newValue.isNull())
                                                                     self->billingInfoChanged();
                                                             });
    if (auto session = PCSessionManager::sharedManager())
        session->retrieveAccountInfo();
    tableView_->setBackgroundColor(view()->backgroundColor());
    if (auto router = PCRouteManager::sharedManager())
        continueButton_->setTitle(router->continueStringForCurrentRoute(kContactsRoute));
    if (wantsFooter())
        tableView_->setTableFooterView(footerView_);
    if (orderManager_)
        billingFailureObservation_ =
            fnd::NotificationCenter::defaultCenter().observe(PCOrderManagerDidFailRetrievingBillingInfoNotification,
                                                             orderManager_.get(), [weak](const fnd::Notification&) {
                                                                 if (auto self = weak.lock())
                                                                     self->billingInfoFailed();
                                                             });
}

void PCContactsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Back from the change form by its back button: the change is abandoned.
    contactsManager_->cancelUpdateContactRequest();
    // And the form let go: kept, it would live on hidden, resizing its table
    // at every later keyboard and handing on a verification still under way.
    if (addressController_ && addressController_->type() == 2 && !isInNavigationStack(*addressController_))
        forgetAddressController();
}

bool PCContactsViewController::isInNavigationStack(const ui::ViewController& controller) const
{
    auto* navigation = navigationController();
    if (!navigation)
        return false;
    const auto& stack = navigation->viewControllers();
    return std::any_of(stack.begin(), stack.end(), [&](const auto& entry) { return entry.get() == &controller; });
}

void PCContactsViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    PCAnalyticsLogger::logEvent("VIEW_contacts");
}

void PCContactsViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    PCLoadingView::hideLoadingViewForView(*view(), false);
}

bool PCContactsViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

unsigned PCContactsViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMaskPortrait;
}

// ---- the list -------------------------------------------------------------

int PCContactsViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return listsContacts() ? int(contactsManager_->numberOfContacts()) : 1;
}

ui::Float PCContactsViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath)
{
    if (listsContacts()) {
        const bool edge = indexPath.row == 0 || indexPath.row == int(contactsManager_->numberOfContacts()) - 1;
        return edge ? kEdgeRowHeight : kInnerRowHeight;
    }
    const ui::Float header = tableView.tableHeaderView() ? tableView.tableHeaderView()->frame().height() : 0;
    return tableView.frame().height() - header - 20 - (PCViewUtilities::isPad() ? 40 : 0);
}

std::shared_ptr<ui::TableViewCell>
PCContactsViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    if (listsContacts())
        return contactCell(tableView, indexPath);
    return shouldShowError_ ? errorCell(tableView) : loadingCell(tableView);
}

std::shared_ptr<ui::TableViewCell> PCContactsViewController::contactCell(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<PCContactsTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kContactsIdentifier));
    if (!cell)
        cell = std::make_shared<PCContactsTableViewCell>(ui::TableViewCellStyle::Default, kContactsIdentifier);
    const auto row = size_t(indexPath.row);
    switch (contactsManager_->magicStatusForContactAtIndex(row)) {
    case PCContactsManager::StatusMember: cell->leftAccessoryView().setImage(gfx::Image::named(kMemberImage)); break;
    case PCContactsManager::StatusMemberWithoutAddress:
        cell->leftAccessoryView().setImage(gfx::Image::named(kPendingMemberImage));
        break;
    default: cell->leftAccessoryView().setImage(nullptr); break;
    }
    cell->nameLabel().setText(contactsManager_->primaryDisplayAtIndex(row));
    cell->addressLabel().setText(contactsManager_->secondaryDisplayAtIndex(row));
    cell->setEditingAccessoryType(contactsManager_->contactIsEditableAtIndex(row)
                                      ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                      : ui::TableViewCellAccessoryType::None);
    cell->updateCellForIndexPath(indexPath, int(contactsManager_->numberOfContacts()));
    cell->setActiveRecipient(contactsManager_->contactIsSelectedAtIndex(row));
    cell->setNeedsLayout();
    return cell;
}

std::shared_ptr<ui::TableViewCell> PCContactsViewController::errorCell(ui::TableView& tableView)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(kErrorIdentifier);
    if (cell)
        return cell;
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kErrorIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    auto error = makeReadErrorView();
    ui::Rect frame = error->frame();
    frame.origin = {(cell->contentView()->bounds().width() - frame.width()) / 2, kLoadingRowTop};
    error->setFrame(frame);
    cell->contentView()->addSubview(error);
    return cell;
}

std::shared_ptr<ui::TableViewCell> PCContactsViewController::loadingCell(ui::TableView& tableView)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(kLoadingIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kLoadingIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clear());
        auto label = ui::makeLabel({30, kLoadingRowTop, 260, 32}, "", ui::Font::boldSystemFont(18),
                                   PCViewUtilities::textColor(), ui::TextAlignment::Center);
        label->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
        label->setTag(kLoadingLabelTag);
        cell->contentView()->addSubview(label);
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
        spinner->setCenter({160, 125});
        spinner->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
        spinner->setTag(kActivityIndicatorTag);
        cell->contentView()->addSubview(spinner);
    }
    auto* label = static_cast<ui::Label*>(cell->contentView()->viewWithTag(kLoadingLabelTag));
    auto* spinner = static_cast<ui::ActivityIndicatorView*>(cell->contentView()->viewWithTag(kActivityIndicatorTag));
    if (contactsManager_->hasRetrievedContacts()) {
        label->setText("You do not have any contacts.");
        label->setFont(ui::Font::boldSystemFont(14));
        spinner->stopAnimating();
    } else {
        label->setText("Loading...");
        label->setFont(ui::Font::boldSystemFont(18));
        spinner->startAnimating();
    }
    return cell;
}

std::shared_ptr<ui::View> PCContactsViewController::makeReadErrorView()
{
    auto error = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 0));
    error->setBackgroundColor(ui::Color::clear());
    error->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    error->addSubview(ui::makeLabel({10, 0, 300, 32}, "There was an error retrieving your contacts.",
                                    ui::Font::boldSystemFont(14), PCViewUtilities::textColor(),
                                    ui::TextAlignment::Center));
    auto retry = PCViewUtilities::navigationButtonForTitle("Try Again", [weak = weakSelf<PCContactsViewController>()] {
        if (auto self = weak.lock())
            self->_errorButtonTouched();
    });
    ui::Rect button = retry->frame();
    button.origin = {(320 - button.width()) / 2, 35};
    retry->setFrame(button);
    error->addSubview(retry);
    error->setFrame({0, 0, 320, button.maxY() + 10});
    return error;
}

void PCContactsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = size_t(indexPath.row);
    if (listsContacts() && !editing_) {
        contactsManager_->switchContactSelectionAtIndex(row);
        if (auto cell = std::dynamic_pointer_cast<PCContactsTableViewCell>(tableView.cellForRowAtIndexPath(indexPath)))
            cell->setActiveRecipient(contactsManager_->contactIsSelectedAtIndex(row));
    } else if (listsContacts() && contactsManager_->contactIsEditableAtIndex(row)) {
        const fnd::Value contact = contactsManager_->contactAtIndex(row);
        addressController_ = PCAddressViewController::initWithType(2);
        addressController_->preloadParametersWithAddress(contact);
        addressController_->setDelegate(weakSelf<PCAddressViewControllerDelegate>());
        addressController_->setUpdateIdentifier(PCContactsManager::identifierOfContact(contact));
        addressController_->setUpdateIndex(indexPath.row);
        if (auto* navigation = navigationController())
            navigation->pushViewController(addressController_, true);
    }
    _updateRecipientTitleCount();
}

// ---- editing --------------------------------------------------------------

bool PCContactsViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return listsContacts();
}

ui::TableViewCellEditingStyle
PCContactsViewController::tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return contactsManager_->contactIsDeletableAtIndex(size_t(indexPath.row)) ? ui::TableViewCellEditingStyle::Delete
                                                                              : ui::TableViewCellEditingStyle::None;
}

bool PCContactsViewController::tableViewShouldIndentWhileEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return false;
}

void PCContactsViewController::tableViewCommitEditingStyle(ui::TableView& tableView,
                                                           ui::TableViewCellEditingStyle style,
                                                           const ui::IndexPath& indexPath)
{
    const auto row = size_t(indexPath.row);
    if (style != ui::TableViewCellEditingStyle::Delete || !contactsManager_->contactIsDeletableAtIndex(row))
        return;
    // The table is updated here, row by row, rather than reloaded whole as
    // for other changes of the list.
    deletingRow_ = true;
    contactsManager_->deleteContactAtIndex(row);
    deletingRow_ = false;
    const int remaining = int(contactsManager_->numberOfContacts());
    if (remaining > 0) {
        tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Left);
        // The rows that became the first or the last take the rounded ends.
        if (indexPath.row == 0)
            tableView.reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
        if (indexPath.row == remaining)
            tableView.reloadRowsAtIndexPaths({{0, remaining - 1}}, ui::TableViewRowAnimation::Fade);
    } else {
        tableView.reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
        showEditButton(false);
    }
    _updateRecipientTitleCount();
}

void PCContactsViewController::setEditing(bool editing, bool animated)
{
    editing_ = editing;
    tableView_->setEditing(editing, animated);
    showEditButton(animated);
}

void PCContactsViewController::showEditButton(bool animated)
{
    if (contactsManager_->numberOfContacts() == 0) {
        navigationItem().setRightBarButtonItem(nullptr, animated);
        return;
    }
    auto weak = weakSelf<PCContactsViewController>();
    auto button = editing_ ? PCViewUtilities::navigationDoneButtonForTitle("Done",
                                                                           [weak] {
                                                                               if (auto self = weak.lock())
                                                                                   self->_doneButtonTouched();
                                                                           })
                           : PCViewUtilities::navigationButtonForTitle("Edit", [weak] {
                                 if (auto self = weak.lock())
                                     self->_editButtonTouched();
                             });
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(button), animated);
}

void PCContactsViewController::_editButtonTouched() { setEditing(true, true); }

void PCContactsViewController::_doneButtonTouched() { setEditing(false, true); }

void PCContactsViewController::_updateRecipientTitleCount()
{
    const size_t selected = contactsManager_->numberOfSelectedContacts();
    setTitle(selected > 0 ? std::string(kRecipientsTitle) + " (" + std::to_string(selected) + ")" : kRecipientsTitle);
    PCViewUtilities::setNavigationLabelForViewController(*this);
}

void PCContactsViewController::contactsChanged()
{
    if (deletingRow_)
        return;
    shouldShowError_ = false;
    tableView_->setTableFooterView(nullptr);
    setEditing(editing_, false);
    tableView_->reloadData();
}

// ---- reading the address book ---------------------------------------------

void PCContactsViewController::contactsManagerDidFailReadingContacts(PCContactsManager&)
{
    shouldShowError_ = true;
    if (tableView_->tableFooterView() && !contactsManager_->hasRetrievedAddressBookContacts())
        tableView_->setTableFooterView(makeReadErrorView());
    tableView_->reloadData();
}

void PCContactsViewController::_errorButtonTouched()
{
    tableView_->setTableFooterView(wantsFooter() ? footerView_ : nullptr);
    shouldShowError_ = false;
    tableView_->reloadData();
    contactsManager_->retrieveContactsIfNeeded();
}

// ---- adding and changing --------------------------------------------------

void PCContactsViewController::addButtonTouched()
{
    addressController_ = PCAddressViewController::initWithType(1);
    addressController_->setDelegate(weakSelf<PCAddressViewControllerDelegate>());
    PCModalManager::sharedManager().presentViewController(addressController_, sharedAs<PCContactsViewController>(),
                                                          true);
}

void PCContactsViewController::addressViewControllerDidFinishWithNewAddress(PCAddressViewController& controller,
                                                                            const std::optional<fnd::Value>& address,
                                                                            bool verified)
{
    // The form may be forgotten below while its own call is still running.
    auto keepForm = addressController_;
    if (!address) {
        contactsManager_->cancelCreateContactRequest();
        PCModalManager::sharedManager().dismissModalViewControllerAnimated(true, this);
        forgetAddressController();
        return;
    }
    controller.showLoadingViewIfNecessary();
    if (controller.type() == 1) {
        contactsManager_->createContact(*address, verified);
    } else if (controller.type() == 2 && !controller.updateIdentifier().empty()) {
        contactsManager_->updateContactForID(controller.updateIdentifier(), *address, verified);
    } else if (controller.type() == 2) {
        // Not saved at the service (the host handed it in): changed here only.
        controller.hideLoadingView();
        if (controller.updateIndex() != PCAddressViewController::kNoUpdateIndex)
            contactsManager_->updateContactAtIndex(size_t(controller.updateIndex()), *address);
        closeChangeForm();
    }
}

bool PCContactsViewController::keepFormForError(const std::optional<fnd::Error>& error)
{
    if (addressController_)
        addressController_->hideLoadingView();
    if (error)
        PCShowErrorAlert(*error);
    return error.has_value();
}

void PCContactsViewController::contactsManagerDidFinishCreatingContact(PCContactsManager&,
                                                                       const std::optional<fnd::Error>& error)
{
    if (keepFormForError(error))
        return;
    _updateRecipientTitleCount();
    tableView_->setContentOffset({0, 0});
    PCModalManager::sharedManager().dismissModalViewControllerAnimated(true, this);
    forgetAddressController();
}

void PCContactsViewController::contactsManagerDidFinishUpdatingContact(PCContactsManager&,
                                                                       const std::optional<fnd::Error>& error)
{
    if (!keepFormForError(error))
        closeChangeForm();
}

void PCContactsViewController::closeChangeForm()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    forgetAddressController();
}

void PCContactsViewController::forgetAddressController()
{
    if (addressController_)
        addressController_->setDelegate({});
    addressController_.reset();
}

// ---- going on -------------------------------------------------------------

void PCContactsViewController::continueButtonTouched()
{
    if (contactsManager_->numberOfSelectedContacts() == 0) {
        PCShowAlert("One thing...", "Choose a recipient and we'll move right along!");
        return;
    }
    orderManager_->setRecipients(contactsManager_->selectedContactsArray());
    orderManager_->retrieveAccountOrderInformation();
    PCLoadingView::showLoadingViewInView(*view(), "Loading...", true);
}

// Only a reply the service calls "ok" lets the order go on: any other one
// carries no billing situation, and the order screen would take its missing
// credit count for enough credits and send the postcard unpaid.
void PCContactsViewController::billingInfoChanged()
{
    const fnd::Value& reply = orderManager_->billingInfo();
    if (reply["result"].isString() && reply["result"].string() == "ok")
        PCPushNextScreen(kContactsRoute, sharedAs<PCContactsViewController>());
    else
        billingInfoFailed();
    fnd::RunLoop::main().performAfterDelay(
        kLoadingHideDelay, weakSelf<PCContactsViewController>(),
        [](PCContactsViewController& self) { PCLoadingView::hideLoadingViewForView(*self.view(), false); });
}

void PCContactsViewController::billingInfoFailed()
{
    PCLoadingView::hideLoadingViewForView(*view(), true, true);
    PCShowAlert("We're Sorry", "We were unable to process your request. Please try again.");
}
