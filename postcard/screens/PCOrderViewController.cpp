#include "postcard/screens/PCOrderViewController.h"

#include "postcard/screens/PCCardPictures.h"
#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCOrderConfirmationViewController.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCContactsManager.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCErrorAlert.h"
#include "postcard/views/PCGreenButton.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCProductView.h"
#include "postcard/views/PCRoundedTableViewCell.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/ImageView.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringFormat.h"

#include <algorithm>

namespace {

// The first and the last row carry the rounded ends of the list.
constexpr ui::Float kRecipientEndRowHeight = 48;
constexpr ui::Float kRecipientRowHeight = 44;

const char* orderFlag(bool flag) { return flag ? "yes" : "no"; }

std::shared_ptr<ui::TableViewCell> makeRecipientCell()
{
    auto cell =
        std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, PCOrderViewController::kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = *cell->contentView();
    const ui::Rect bounds = content.bounds();
    auto separator = std::make_shared<ui::View>(ui::Rect(10, bounds.height() - 1, bounds.width() - 20, 1));
    separator->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    separator->setBackgroundColor(ui::Color::gray(0.84f));
    separator->setOpaque(true);
    separator->setTag(PCOrderViewController::kSeparatorTag);
    content.addSubview(separator);
    auto name = std::make_shared<ui::Label>(ui::Rect(20, 0, 280, 44));
    name->setBackgroundColor(ui::Color::clear());
    name->setFont(ui::Font::boldSystemFont(18));
    name->setTextColor(PCViewUtilities::textColor());
    name->setOpaque(true);
    name->setTag(PCOrderViewController::kNameLabelTag);
    content.addSubview(name);
    cell->setBackgroundView(std::make_shared<ui::ImageView>(cell->bounds()));
    return cell;
}

}  // namespace

std::shared_ptr<PCOrderViewController>
PCOrderViewController::initWithOrderManager(std::shared_ptr<PCOrderManager> orderManager)
{
    registerInterfaces();
    auto screen = std::make_shared<PCOrderViewController>(std::move(orderManager));
    if (screen->orderManager_)
        screen->orderManager_->setDelegate(screen->weakSelf<PCOrderManagerDelegate>());
    return screen;
}

PCOrderViewController::PCOrderViewController(std::shared_ptr<PCOrderManager> orderManager)
    : ui::ViewController(kNibName), orderManager_(std::move(orderManager)),
      avatarManager_(PCAvatarManager::sharedManager()), photoManager_(PCPhotoManager::sharedManager())
{
    setTitle("Summary");
}

void PCOrderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    cardPictures_ = PCShowCardPictures(productView_, avatarManager_, photoManager_);

    navigationItem().setRightBarButtonItem(PCViewUtilities::orderButtonItem([weak = weakSelf<PCOrderViewController>()] {
        if (auto self = weak.lock())
            self->orderButtonTouched(nullptr);
    }));

    // The form announces its first face at once, which sizes the header.
    creditCardView_ =
        PCCreditCardView::initWithOrigin({0, totalView_->frame().height()}, weakSelf<PCCreditCardViewDataSource>(),
                                         weakSelf<PCCreditCardViewDelegate>());
    creditCardView_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);

    const std::string total = orderManager_ ? orderManager_->stringRepresentationOfTotal(true) : std::string();
    totalLabel_->setText(fnd::format("Your total is %@", total));
    if (auto config = PCConfigManager::sharedManager())
        productView_->setMessage(config->message().value_or(""));
    tableView_->tableHeaderView()->insertSubviewBelow(creditCardView_, remainderView_.get());
}

void PCOrderViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    auto weak = weakSelf<PCOrderViewController>();
    keyboardShowObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        ui::kKeyboardWillShowNotification, nullptr, [weak](const fnd::Notification& note) {
            if (auto self = weak.lock())
                self->keyboardWillShow(note.userInfo());
        });
    PCAnalyticsLogger::logEvent("VIEW_order");
}

void PCOrderViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (orderManager_)
        orderManager_->clearOrderProcessData();
    keyboardShowObservation_ = {};
}

bool PCOrderViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

unsigned PCOrderViewController::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMaskPortrait; }

void PCOrderViewController::keyboardWillShow(const fnd::Value& userInfo)
{
    // The list scrolls only as far as the keyboard would cover the payment
    // form, at most until the form is at its top: where the keyboard leaves
    // the form in view (in a card, on a large screen) the total stays in
    // view above it.
    ui::Rect keyboard = ui::Keyboard::frameFromUserInfo(userInfo, ui::kKeyboardFrameEndUserInfoKey);
    if (keyboard.isEmpty())
        keyboard = ui::Keyboard::shared().shownFrame();
    const ui::Rect list = tableView_->convertRectToView(tableView_->bounds(), nullptr);
    const ui::Rect form = creditCardView_->convertRectToView(creditCardView_->bounds(), nullptr);
    const ui::Float visibleBottom = std::min(list.maxY(), keyboard.minY());
    const ui::Float hidden = form.maxY() - visibleBottom;
    if (hidden <= 0)
        return;
    const ui::Float formAtTop = creditCardView_->frame().minY() + 3;
    const ui::Float offset = std::min(formAtTop, tableView_->contentOffset().y + hidden);
    tableView_->setContentOffset({0, offset}, true);
}

ui::View& PCOrderViewController::overlayHost()
{
    if (auto* navigation = navigationController())
        return *navigation->view();
    return *view();
}

// ---- ordering -------------------------------------------------------------

void PCOrderViewController::resignButtonTouched() { creditCardView_->forceResignFirstResponder(); }

void PCOrderViewController::orderButtonTouched(ui::Control* sender)
{
    // No overlay to clear first: one that is up covers both order buttons,
    // and showing the next one replaces any still fading out.
    resignButtonTouched();
    const std::vector<std::string> corrections = creditCardView_->creditCardValidationErrors();
    if (!corrections.empty()) {
        PCShowCorrectionsAlert(corrections);
        return;
    }
    const bool bottom = dynamic_cast<PCGreenButton*>(sender) != nullptr;
    if (orderManager_ && orderManager_->mayHaveBeenOrderedAlready()) {
        reorderFromBottom_ = bottom;
        reorderQuestion_ = ui::AlertView::create(
            "Order Again?", "Your last order of this card may have been placed already. Do you want to order it again?",
            weakSelf<ui::AlertViewDelegate>(), "Cancel", {"Order Again"});
        reorderQuestion_->show();
        return;
    }
    placeOrder(bottom);
}

void PCOrderViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    if (&alert != reorderQuestion_.get())
        return;
    reorderQuestion_.reset();
    if (buttonIndex == 1)
        placeOrder(reorderFromBottom_);
}

void PCOrderViewController::placeOrder(bool bottom)
{
    PCLoadingView::showLoadingViewInView(overlayHost(), "Processing...", true);
    if (orderManager_)
        orderManager_->beginOrderProcess();
    PCAnalyticsLogger::logEvent("EVENT_onClickBuy",
                                fnd::Value::dictionary({{"button", bottom ? "bottom" : "action_bar"}}));
}

fnd::Value PCOrderViewController::creditCardInformationForCurrentOrder(PCOrderManager&)
{
    return creditCardView_ ? creditCardView_->creditCardInformation() : fnd::Value();
}

void PCOrderViewController::orderManagerDidProcessOrder(PCOrderManager& manager)
{
    const auto config = PCConfigManager::sharedManager();
    const bool hasMessage = config && config->message() && !config->message()->empty();
    PCAnalyticsLogger::logEvent(
        "EVENT_onOrderComplete",
        fnd::Value::dictionary({{"has_avatar", orderFlag(manager.hasAvatar())},
                                {"has_message", orderFlag(hasMessage)},
                                {"recipients", fnd::format("%i", int(manager.numberOfRecipients()))},
                                {"price", manager.stringRepresentationOfPrice(false)}}));
    PCLoadingView::hideLoadingViewForView(overlayHost(), true);
    auto confirmation = std::make_shared<PCOrderConfirmationViewController>();
    PCModalManager::sharedManager().presentViewController(confirmation, sharedAs<ui::ViewController>(), true);
}

void PCOrderViewController::orderManagerDidFail(PCOrderManager&, const fnd::Error& error)
{
    PCLoadingView::hideLoadingViewForView(overlayHost(), true);
    PCShowErrorAlert(error);
    PCAnalyticsLogger::logEvent(
        "EVENT_onOrderFail",
        fnd::Value::dictionary({{"title", error.localizedDescription()}, {"message", PCErrorFailureReason(error)}}));
}

// ---- the payment block ----------------------------------------------------

std::optional<std::string> PCOrderViewController::stringForZipCodeInCreditCardView(PCCreditCardView&)
{
    const auto session = PCSessionManager::sharedManager();
    return session ? session->postalCode() : std::nullopt;
}

bool PCOrderViewController::creditCardViewCanShowSavedCard(PCCreditCardView&)
{
    return orderManager_ && orderManager_->hasBillingInfo();
}

std::optional<std::string> PCOrderViewController::stringForSavedCardInCreditCardView(PCCreditCardView&)
{
    return orderManager_ ? std::optional(orderManager_->creditCardStringRepresentation()) : std::nullopt;
}

bool PCOrderViewController::showCreditsOnlyInCreditCardView(PCCreditCardView&)
{
    return orderManager_ && orderManager_->hasEnoughCredits();
}

int PCOrderViewController::usedNumberOfCreditsInCreditCardView(PCCreditCardView&)
{
    return orderManager_ ? orderManager_->numberOfCreditsUsed() : 0;
}

int PCOrderViewController::displayedNumberOfCreditsInCreditCardView(PCCreditCardView&)
{
    return orderManager_ ? orderManager_->numberOfCredits() : 0;
}

// The header grows and shrinks with the form's face; touches wait until the
// table has taken the new height. The form announces only the start of a
// change, so touches come back here, when the header's animation ends.
void PCOrderViewController::creditCardViewWillTransitionToState(PCCreditCardView& form, int state, float duration)
{
    view()->setUserInteractionEnabled(false);
    const ui::Float formHeight = form.sizeForState(state).height;
    auto weak = weakSelf<PCOrderViewController>();
    ui::View::animate(
        duration,
        [weak, formHeight] {
            auto self = weak.lock();
            if (!self)
                return;
            ui::TableView& table = *self->tableView_;
            const ui::Float top = self->totalView_->frame().height();
            const ui::Rect remainder = self->remainderView_->frame();
            table.setContentOffset({0, 0});
            table.tableHeaderView()->setFrame(
                ui::Rect(0, 0, table.frame().width(), top + formHeight + remainder.height()));
            self->remainderView_->setFrame(
                ui::Rect(remainder.minX(), top + formHeight, remainder.width(), remainder.height()));
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->tableView_->setTableHeaderView(self->tableView_->tableHeaderView()->sharedAs<ui::View>());
            self->view()->setUserInteractionEnabled(true);
        });
}

// ---- the recipients -------------------------------------------------------

int PCOrderViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return orderManager_ ? int(orderManager_->numberOfRecipients()) : 0;
}

std::shared_ptr<ui::TableViewCell> PCOrderViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = makeRecipientCell();
    const int rows = tableViewNumberOfRowsInSection(tableView, indexPath.section);
    const int row = indexPath.row;
    const bool last = row == rows - 1;
    if (auto* background = dynamic_cast<ui::ImageView*>(cell->backgroundView()))
        background->setImage(
            PCRoundedTableViewCell::backgroundImageForPosition(PCRoundedTableViewCell::positionForRow(row, rows)));
    auto* name = static_cast<ui::Label*>(cell->viewWithTag(kNameLabelTag));
    name->setFrame(
        ui::Rect(20, row == 0 && rows >= 2 ? 4 : 0, 280, rows == 1 ? kRecipientEndRowHeight : kRecipientRowHeight));
    name->setText(PCContactsManager::displayNameOfContact(orderManager_->recipientAtIndex(size_t(row))));
    cell->viewWithTag(kSeparatorTag)->setHidden(last);
    return cell;
}

ui::Float PCOrderViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath)
{
    const bool end =
        indexPath.row == 0 || indexPath.row == tableViewNumberOfRowsInSection(tableView, indexPath.section) - 1;
    return end ? kRecipientEndRowHeight : kRecipientRowHeight;
}
