#include "ShareManager/PhotoAppLink/PALMoreAppsController.h"

#include "ShareManager/PhotoAppLink/PALArt.h"
#include "ShareManager/PhotoAppLink/PALManager.h"
#include "ShareManager/PhotoAppLink/PALMoreAppsTableCellView.h"

#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/TableViewCell.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <algorithm>

namespace {

constexpr std::string_view kShadowImage = "PAL_tableview_shadow.png";
constexpr ui::Float kPopoverWidth = 320;
constexpr ui::Float kMinimumPopoverHeight = 400;

}  // namespace

PALMoreAppsController::PALMoreAppsController() : additionalApps_(PALManager::sharedPALManager()->moreApps()) {}

void PALMoreAppsController::loadView()
{
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, kPopoverWidth, kMinimumPopoverHeight),
                                                 ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tableView_->setDataSource(weakSelf<ui::TableViewDataSource>());
    tableView_->setDelegate(weakSelf<ui::TableViewDelegate>());
    setView(tableView_);
}

void PALMoreAppsController::viewDidLoad()
{
    if (!navigationController()) {
        // A caller's error: the screen's bar items and closing need one.
        fnd::log("PALMoreAppsController must be presented in a UINavigationController");
        return;
    }
    tableView_->setAllowsSelection(false);
    tableView_->setRowHeight(kRowHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(ui::Color::gray(0.5f));
    auto footer = ui::makeImageView(ui::Rect(0, 0, kPopoverWidth, 20), kShadowImage);
    footer->setAutoresizingMask(ui::FlexibleWidth);
    tableView_->setTableFooterView(footer);
    auto header = ui::makeImageView(ui::Rect(0, 0, kPopoverWidth, 20), kShadowImage);
    header->setAutoresizingMask(ui::FlexibleWidth);
    header->setTransform(ui::AffineTransform::makeScale(1, -1));
    tableView_->setTableHeaderView(header);
    tableView_->setContentInset(ui::EdgeInsets{-20, 0, -20, 0});

    navigationItem().setTitle(fnd::localizedString("Compatible Apps"));
    auto* navigation = navigationController();
    if (isPresentedModally() && navigation->viewControllers().front().get() == this)
        navigationItem().setLeftBarButtonItem(ui::BarButtonItem::make(
            this, &PALMoreAppsController::cancel, fnd::localizedString("Cancel"), ui::BarButtonItemStyle::Bordered));
}

bool PALMoreAppsController::isPresentedModally() const
{
    if (presentingViewController())
        return true;
    auto* navigation = navigationController();
    return navigation && navigation->presentingViewController();
}

void PALMoreAppsController::viewWillAppear(bool /*animated*/)
{
    // The rows' height less the insets that hide the shadows' outer halves.
    const ui::Float fitting = std::min<ui::Float>(tableView_->contentSize().height, 850) - 40;
    setContentSizeForViewInPopover(ui::Size{kPopoverWidth, std::max(fitting, kMinimumPopoverHeight)});
    becomeActiveObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        ui::kApplicationDidBecomeActiveNotification, nullptr,
        [this](const fnd::Notification&) { applicationDidBecomeActive(); });
}

void PALMoreAppsController::viewDidDisappear(bool /*animated*/) { becomeActiveObservation_ = {}; }

void PALMoreAppsController::applicationDidBecomeActive()
{
    additionalApps_ = PALManager::sharedPALManager()->moreApps();
    tableView_->reloadData();
}

int PALMoreAppsController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return int(additionalApps_.size());
}

ui::Float PALMoreAppsController::tableViewHeightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                  const ui::IndexPath& /*indexPath*/)
{
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> PALMoreAppsController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& indexPath)
{
    const ui::Rect contentFrame(0, 0, tableView.bounds().width(), kRowHeight);
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->setBackgroundView(ui::makeImageView(contentFrame, "PAL_tablecell_background.png"));
        auto content = std::make_shared<PALMoreAppsTableCellView>(contentFrame);
        content->setTag(kCellViewTag);
        cell->contentView()->addSubview(content);
        auto store = std::make_shared<ui::Button>(ui::Rect(0, 0, 50, 25));
        store->setBackgroundImage(palButtonBackground());
        store->titleLabel()->setFont(ui::Font::boldSystemFont(13));
        store->titleLabel()->setShadowOffset(ui::Size{0, -1});
        store->titleLabel()->setShadowColor(ui::Color::black());
        store->addTarget(this, &PALMoreAppsController::storeButtonTapped, ui::ControlEventTouchUpInside);
        cell->setAccessoryView(store);
    } else if (auto* content = cell->contentView()->viewWithTag(kCellViewTag)) {
        content->setFrame(contentFrame);
    }
    const size_t row = size_t(indexPath.row);
    if (auto* content = dynamic_cast<PALMoreAppsTableCellView*>(cell->contentView()->viewWithTag(kCellViewTag)))
        content->setAppInfo(additionalApps_[row]);
    if (auto* store = dynamic_cast<ui::Button*>(cell->accessoryView())) {
        store->setTag(int(row));
        store->setTitle(fnd::localizedString(additionalApps_[row]->freeApp() ? "FREE" : "Store"));
    }
    return cell;
}

void PALMoreAppsController::storeButtonTapped(ui::Control* sender)
{
    const int row = sender->tag();
    if (row < 0 || size_t(row) >= additionalApps_.size())
        return;
    const auto link = additionalApps_[size_t(row)]->appStoreLink();
    if (!link)
        return;
    dismissWithLeavingApp(true);
    // The store opens once the screen has gone.
    fnd::RunLoop::main().performAfterDelay(0, [link = *link] { ui::Application::sharedApplication().openURL(link); });
}

void PALMoreAppsController::dismissWithLeavingApp(bool leaving)
{
    if (auto d = delegate(); d && d->respondsToFinishedWithMoreAppsController()) {
        d->finishedWithMoreAppsController(*this, leaving);
        return;
    }
    auto* navigation = navigationController();
    if (isPresentedModally() && navigation && navigation->viewControllers().front().get() == this)
        navigation->dismissModalViewControllerAnimated(!leaving);
    else if (navigation)
        navigation->popViewControllerAnimated(!leaving);
}

void PALMoreAppsController::cancel() { dismissWithLeavingApp(false); }
