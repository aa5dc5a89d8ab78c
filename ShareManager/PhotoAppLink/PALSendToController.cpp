#include "ShareManager/PhotoAppLink/PALSendToController.h"

#include "ShareManager/PhotoAppLink/PALArt.h"
#include "ShareManager/PhotoAppLink/PALIconGrid.h"
#include "ShareManager/PhotoAppLink/PALManager.h"

#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

#include <cmath>

namespace {

constexpr ui::Float kMoreAppsHeight = 100;
constexpr ui::Float kPageControlHeight = 20;
constexpr double kRotationRelayoutDuration = 0.3;
constexpr ui::Float kIconSize = 57;
// Under the metal pattern, the colour where it is missing.
const ui::Color kBrushedMetal = ui::Color::gray(0.42f);

}  // namespace

PALSendToController::PALSendToController() : ui::ViewController() {}

PALSendToController::~PALSendToController() { stopObservingFrame(); }

void PALSendToController::addSharingActionWithTitle(const std::string& title, gfx::ImageRef icon, int identifier)
{
    if (title.empty()) {
        fnd::log("Title for sharing action can not be nil");
        return;
    }
    if (!icon) {
        fnd::log("Sharing action must have a valid icon image");
        return;
    }
    sharingActions_.push_back({title, std::move(icon), identifier});
}

void PALSendToController::loadView()
{
    // The screen's parts, laid out for the popover's size and stretched with
    // whatever holds them: the grid over its background, the page dots, and
    // the More apps part at the bottom.
    const ui::Float width = kPopoverWidth;
    const ui::Float height = kPopoverHeight;
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, width, height));
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    const ui::Float gridHeight = height - kMoreAppsHeight;

    scrollViewBackgroundView_ = ui::makeImageView(ui::Rect(0, 0, width, gridHeight), gfx::ImageRef());
    scrollViewBackgroundView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view->addSubview(scrollViewBackgroundView_);

    iconsScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, width, gridHeight - kPageControlHeight));
    iconsScrollView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    iconsScrollView_->setPagingEnabled(true);
    iconsScrollView_->setBackgroundColor(ui::Color::clear());
    view->addSubview(iconsScrollView_);

    iconsPageControl_ =
        std::make_shared<ui::PageControl>(ui::Rect(0, gridHeight - kPageControlHeight, width, kPageControlHeight));
    iconsPageControl_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    iconsPageControl_->addTarget(this, &PALSendToController::pageChanged, ui::ControlEventValueChanged);
    view->addSubview(iconsPageControl_);

    moreAppsContainer_ = std::make_shared<ui::View>(ui::Rect(0, gridHeight, width, kMoreAppsHeight));
    moreAppsContainer_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    moreAppsContainer_->setBackgroundColor(ui::Color::clear());
    moreAppsButton_ =
        ui::makeButton(ui::Rect(20, 12, width - 40, 37), "", ui::Font::boldSystemFont(15), ui::Color::white());
    moreAppsButton_->setAutoresizingMask(ui::FlexibleWidth);
    moreAppsButton_->addTarget(this, &PALSendToController::moreApps, ui::ControlEventTouchUpInside);
    moreAppsContainer_->addSubview(moreAppsButton_);
    moreAppsLabel_ = ui::makeLabel(ui::Rect(20, 54, width - 40, 36), "", ui::Font::systemFont(13),
                                   ui::Color::gray(0.9f), ui::TextAlignment::Center);
    moreAppsLabel_->setNumberOfLines(2);
    moreAppsLabel_->setAutoresizingMask(ui::FlexibleWidth);
    moreAppsContainer_->addSubview(moreAppsLabel_);
    view->addSubview(moreAppsContainer_);
    setView(view);
}

void PALSendToController::viewDidLoad()
{
    setContentSizeForViewInPopover(ui::Size{kPopoverWidth, kPopoverHeight});
    chosenOption_ = -1;
    if (!navigationController()) {
        // A caller's error: the screen's bar items and closing need one.
        fnd::log("PALSendToController must be presented in a UINavigationController");
        return;
    }

    view()->setBackgroundColor(kBrushedMetal);
    view()->layer().setBackgroundPattern(gfx::Image::named("PAL_brushed_metal.png"));
    scrollViewBackgroundView_->setImage(palStretchableImage("PAL_scrollview_background.png", 34, 34));
    view()->sendSubviewToBack(scrollViewBackgroundView_.get());

    if (!PALManager::sharedPALManager()->moreApps().empty()) {
        moreAppsButton_->setBackgroundImage(palButtonBackground());
        moreAppsButton_->setTitle(fnd::localizedString("More apps"));
        moreAppsLabel_->setText(fnd::localizedString("Find more apps that can send and receive images"));
    } else {
        // Its room goes to the grid.
        moreAppsContainer_->setHidden(true);
        const ui::Float h = moreAppsContainer_->frame().height();
        for (ui::View* grown : {static_cast<ui::View*>(scrollViewBackgroundView_.get()),
                                static_cast<ui::View*>(iconsScrollView_.get())}) {
            ui::Rect frame = grown->frame();
            frame.size.height += h;
            grown->setFrame(frame);
        }
        ui::Rect dots = iconsPageControl_->frame();
        dots.origin.y += h;
        iconsPageControl_->setFrame(dots);
    }

    navigationItem().setTitle(fnd::localizedString("Send Image To"));
    navigationItem().setBackBarButtonItem(
        std::make_shared<ui::BarButtonItem>(fnd::localizedString("Send To"), ui::BarButtonItemStyle::Bordered));
    auto* navigation = navigationController();
    if (isPresentedModally() && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front().get() == this)
        navigationItem().setLeftBarButtonItem(ui::BarButtonItem::make(
            this, &PALSendToController::cancel, fnd::localizedString("Cancel"), ui::BarButtonItemStyle::Bordered));
}

bool PALSendToController::isPresentedModally() const
{
    if (presentingViewController())
        return true;
    auto* navigation = navigationController();
    return navigation && navigation->presentingViewController();
}

void PALSendToController::viewWillAppear(bool /*animated*/)
{
    setupScrollViewContent();
    chosenOption_ = -1;
    becomeActiveObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        ui::kApplicationDidBecomeActiveNotification, nullptr,
        [this](const fnd::Notification&) { applicationDidBecomeActive(); });
}

void PALSendToController::viewDidAppear(bool /*animated*/)
{
    if (addedFrameObserver_)
        return;
    addedFrameObserver_ = true;
    auto weak = weakSelf<PALSendToController>();
    iconsScrollView_->setFrameSizeChangeHandler([weak](ui::Size) {
        if (auto self = weak.lock())
            self->fixIconsLayoutAnimated(0);
    });
}

void PALSendToController::viewWillDisappear(bool /*animated*/) { stopObservingFrame(); }

void PALSendToController::viewDidDisappear(bool /*animated*/)
{
    becomeActiveObservation_ = {};
    handOff();
}

void PALSendToController::stopObservingFrame()
{
    if (!addedFrameObserver_)
        return;
    addedFrameObserver_ = false;
    if (iconsScrollView_)
        iconsScrollView_->setFrameSizeChangeHandler({});
}

void PALSendToController::applicationDidBecomeActive() { setupScrollViewContent(); }

void PALSendToController::setupScrollViewContent()
{
    for (const auto& cell : iconCells_)
        cell->removeFromSuperview();
    iconCells_.clear();
    if (noAppsLabel_) {
        noAppsLabel_->removeFromSuperview();
        noAppsLabel_.reset();
    }
    int position = 0;
    for (const auto& action : sharingActions_)
        addButtonWithTitle(action.title, action.icon, position++);
    for (const auto& app : PALManager::sharedPALManager()->destinationApps())
        addButtonWithTitle(app->name(), app->thumbnail(), position++);
    iconsPageControl_->setCurrentPage(0);
    fixIconsLayoutAnimated(0);
}

void PALSendToController::addButtonWithTitle(const std::string& title, const gfx::ImageRef& icon, int position)
{
    auto cell = std::make_shared<ui::View>(ui::Rect(0, 0, PALIconGrid::kCellWidth, PALIconGrid::kCellHeight));
    cell->setTag(position + 1);
    cell->setBackgroundColor(ui::Color::clear());
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, kIconSize, kIconSize));
    button->setBackgroundImage(icon);
    button->setShowsTouchWhenHighlighted(true);
    button->setAdjustsImageWhenHighlighted(true);
    button->setTag(position + 1);
    button->addTarget(this, &PALSendToController::buttonClicked, ui::ControlEventTouchUpInside);
    cell->addSubview(button);
    auto label = ui::makeLabel(ui::Rect(-11, 57, 79, 20), title, ui::Font::boldSystemFont(12), ui::Color::gray(0.9f, 1),
                               ui::TextAlignment::Center);
    label->setLineBreakMode(ui::LineBreakMode::MiddleTruncation);
    label->setShadowColor(ui::Color::black());
    label->setShadowOffset(ui::Size{0, 1});
    cell->addSubview(label);
    iconsScrollView_->addSubview(cell);
    iconCells_.push_back(cell);
}

void PALSendToController::addNoAppsAvailableLabel()
{
    noAppsLabel_ = ui::makeLabel(ui::Rect(0, 0, 300, 30), fnd::localizedString(kNoAppsText),
                                 ui::Font::boldSystemFont(18), ui::Color::gray(2.0f / 3), ui::TextAlignment::Center);
    noAppsLabel_->setNumberOfLines(0);
    noAppsLabel_->setShadowColor(ui::Color::black());
    noAppsLabel_->setShadowOffset(ui::Size{0, 1});
    noAppsLabel_->sizeToFit();
    const ui::Rect frame = iconsScrollView_->frame();
    noAppsLabel_->setCenter(
        ui::Point{std::trunc(frame.midX() - frame.origin.x), std::trunc(frame.midY() - frame.origin.y)});
    const ui::Rect placed = noAppsLabel_->frame();
    noAppsLabel_->setFrame(ui::Rect(std::trunc(placed.origin.x), std::trunc(placed.origin.y),
                                    std::trunc(placed.size.width), std::trunc(placed.size.height)));
    iconsScrollView_->addSubview(noAppsLabel_);
    iconsPageControl_->setHidden(true);
}

void PALSendToController::fixIconsLayoutAnimated(double duration)
{
    if (iconCells_.empty()) {
        if (!noAppsLabel_)
            addNoAppsAvailableLabel();
        return;
    }
    const ui::Size size = iconsScrollView_->bounds().size;
    const PALIconGrid grid = PALIconGrid::layout(size, iconCells_.size());
    if (duration > 0) {
        ui::View::beginAnimations();
        ui::View::setAnimationDuration(duration);
    }
    for (size_t i = 0; i < iconCells_.size(); ++i)
        iconCells_[i]->setFrame(grid.cellFrames[i]);
    if (duration > 0)
        ui::View::commitAnimations();
    iconsPageControl_->setHidden(grid.pages < 2);
    iconsPageControl_->setNumberOfPages(grid.pages);
    iconsScrollView_->setContentSize(grid.contentSize);
    if (iconsPageControl_->currentPage() >= grid.pages)
        iconsPageControl_->setCurrentPage(grid.pages - 1);
    iconsScrollView_->setContentOffset(ui::Point{ui::Float(iconsPageControl_->currentPage()) * size.width, 0}, false);
}

void PALSendToController::didRotateFromInterfaceOrientation() { fixIconsLayoutAnimated(kRotationRelayoutDuration); }

void PALSendToController::pageChanged(ui::Control* /*sender*/)
{
    const ui::Rect frame = iconsScrollView_->frame();
    iconsScrollView_->setContentOffset(ui::Point{ui::Float(iconsPageControl_->currentPage()) * frame.width(), 0}, true);
}

void PALSendToController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    const ui::Float width = scrollView.frame().width();
    if (width > 0)
        iconsPageControl_->setCurrentPage(int(std::floor(scrollView.contentOffset().x / width)));
}

void PALSendToController::buttonClicked(ui::Control* sender)
{
    chosenOption_ = sender->tag() - 1;
    if (!image_)
        if (auto d = delegate())
            image_ = d->imageForSendToController(*this);
    dismissWithLeavingApp(chosenOption_ >= int(sharingActions_.size()));
}

void PALSendToController::dismissWithLeavingApp(bool leaving)
{
    if (auto d = delegate(); d && d->respondsToFinishedWithSendToController()) {
        d->finishedWithSendToController(*this, leaving);
        return;
    }
    if (isPresentedModally())
        navigationController() ? navigationController()->dismissModalViewControllerAnimated(!leaving)
                               : dismissModalViewControllerAnimated(!leaving);
    else if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(!leaving);
}

void PALSendToController::cancel()
{
    if (auto d = delegate(); d && d->respondsToCanceledSendToController()) {
        d->canceledSendToController(*this);
        return;
    }
    if (isPresentedModally())
        navigationController() ? navigationController()->dismissModalViewControllerAnimated(true)
                               : dismissModalViewControllerAnimated(true);
    else if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void PALSendToController::handOff()
{
    const int option = chosenOption_;
    chosenOption_ = -1;  // once per disappearance
    if (option < 0)
        return;
    if (!image_) {
        fnd::log("PALSendToController: no image to hand over");
        return;
    }
    if (size_t(option) < sharingActions_.size()) {
        if (auto d = delegate())
            d->photoAppLinkImage(image_, sharingActions_[size_t(option)].identifier);
        return;
    }
    auto manager = PALManager::sharedPALManager();
    auto app = manager->destinationAppAt(size_t(option) - sharingActions_.size(), "the send-to screen");
    if (!app)
        return;
    auto d = delegate();
    if (d && !d->sendToControlerWillSendImage(*this, image_, *app))
        return;
    manager->invokeApplication(*app, *image_);
    if (d)
        d->sendToControlerDidSendToApp(*this, *app);
}

void PALSendToController::moreApps(ui::Control* /*sender*/)
{
    auto more = std::make_shared<PALMoreAppsController>();
    more->setDelegate(weakSelf<PALMoreAppsControllerDelegate>());
    if (auto* navigation = navigationController())
        navigation->pushViewController(more, true);
}

void PALSendToController::finishedWithMoreAppsController(PALMoreAppsController& /*controller*/, bool leavingApp)
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    navigation->popViewControllerAnimated(!leavingApp);
    if (leavingApp)
        dismissWithLeavingApp(true);
    else
        navigation->popViewControllerAnimated(true);
}
