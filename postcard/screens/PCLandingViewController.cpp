#include "postcard/screens/PCLandingViewController.h"

#include "postcard/screens/PCPushNextScreen.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCHelloManager.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/AlertView.h"
#include "uikit/BarButtonItem.h"

#include "foundation/NotificationCenter.h"

namespace {

constexpr int kLandingRoute = 0;

// Where the preview, the photo inside it and the text under it go.
struct LandingLayout {
    ui::Rect preview;
    ui::Rect photo;
    ui::Rect info;
};

LandingLayout layoutFor(bool landscape, bool pad)
{
    if (landscape)
        return pad ? LandingLayout{{40, 60, 460, 372}, {82, 118, 374, 254}, {14, 277, 290, 56}}
                   : LandingLayout{{45, 72, 230, 186}, {66, 101, 187, 127}, {14, 277, 290, 56}};
    return pad ? LandingLayout{{112, 55, 316, 391}, {163, 90, 217, 319}, {14, 286, 290, 56}}
               : LandingLayout{{67, 56, 186, 230}, {97, 77, 127, 187}, {14, 290, 290, 56}};
}

}  // namespace

std::shared_ptr<PCLandingViewController> PCLandingViewController::create()
{
    registerInterface();
    auto screen = std::make_shared<PCLandingViewController>();
    auto weak = screen->weakSelf<PCLandingViewController>();
    screen->cardApiObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        PCSessionManagerDidChangeCardApiAuthorizationNotification, nullptr, [weak](const fnd::Notification&) {
            if (auto self = weak.lock())
                self->_handleCardApiNotification();
        });
    return screen;
}

PCLandingViewController::PCLandingViewController() : ui::ViewController(kNibName) {}

void PCLandingViewController::configureForPresentationWithPhotoManager(std::shared_ptr<PCPhotoManager> photoManager)
{
    photoManager_ = std::move(photoManager);
    displayAssetsObservation_.reset();
    if (!photoManager_)
        return;
    auto weak = weakSelf<PCLandingViewController>();
    displayAssetsObservation_ =
        photoManager_->addObserver("originalDisplayAssets", PCKeyValueObservable::New | PCKeyValueObservable::Initial,
                                   [weak](std::string_view, const PCKeyValueChange&) {
                                       // Before the view exists there is nothing to show it in; loading does it then.
                                       if (auto self = weak.lock(); self && self->isViewLoaded())
                                           self->_updatePhotoImageView();
                                   });
}

void PCLandingViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    navigationItem().setTitleView(std::make_shared<ui::ImageView>(gfx::Image::named(kLogoImage)));
    if (auto* title = continueButton_->titleLabel())
        title->setFont(ui::Font::boldSystemFont(20));
    _configureLayoutBasedOnImageSize();
    _updatePhotoImageView();
    if (PCViewUtilities::isPad()) {
        ui::Rect info = infoLabel_->frame();
        info.origin.y = backgroundImageView_->frame().maxY();
        infoLabel_->setFrame(info);
    }
}

void PCLandingViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    updateLogoutButton();
}

void PCLandingViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    PCAnalyticsLogger::logEvent("VIEW_landing");
}

bool PCLandingViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

unsigned PCLandingViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMaskPortrait;
}

void PCLandingViewController::continueButtonTouched()
{
    PCPushNextScreen(kLandingRoute, sharedAs<PCLandingViewController>());
}

void PCLandingViewController::_logoutButtonTouched()
{
    navigationItem().setRightBarButtonItem(nullptr);
    if (auto session = PCSessionManager::sharedManager()) {
        session->updateCardApiAuthentication(false);
        session->updateVerification(std::nullopt);
    }
    auto weak = weakSelf<PCLandingViewController>();
    helloManager_ = PCHelloManager::managerWithTarget(
        std::weak_ptr<const void>(weak), [weak](const auto& verification, const auto& error) {
            if (auto self = weak.lock())
                self->_helloManagerDidRetrieveVerification(verification, error);
        });
    helloManager_->retrieveHello();
    ui::AlertView::create("Success", "You have been successfully logged out of your account.", {}, "OK")->show();
}

void PCLandingViewController::_handleCardApiNotification() { updateLogoutButton(); }

// The new session's hello only has to be under way: its outcome, good or
// bad, changes nothing on this screen.
void PCLandingViewController::_helloManagerDidRetrieveVerification(const std::optional<std::string>&,
                                                                   const std::optional<fnd::Error>&)
{
    helloManager_.reset();
}

void PCLandingViewController::updateLogoutButton()
{
    auto session = PCSessionManager::sharedManager();
    if (!session || !session->loggedIntoCardApi()) {
        navigationItem().setRightBarButtonItem(nullptr);
        return;
    }
    auto weak = weakSelf<PCLandingViewController>();
    auto button = PCViewUtilities::navigationButtonForTitle("Log out", [weak] {
        if (auto self = weak.lock())
            self->_logoutButtonTouched();
    });
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

void PCLandingViewController::_configureLayoutBasedOnImageSize()
{
    const gfx::ImageRef photo = photoManager_ ? photoManager_->firstOriginalAsset() : nullptr;
    const gfx::Size size = photo ? photo->size() : gfx::Size{};
    const bool landscape = size.width >= size.height;
    const bool pad = PCViewUtilities::isPad();
    backgroundImageView_->setImage(gfx::Image::named(std::string("Postcard.framework/Resources/bg_home_preview_") +
                                                     (landscape ? "landscape" : "portrait") + (pad ? "_ipad" : "") +
                                                     ".png"));
    const LandingLayout layout = layoutFor(landscape, pad);
    backgroundImageView_->setFrame(layout.preview);
    photoImageView_->setFrame(layout.photo);
    infoLabel_->setFrame(layout.info);
    activityView_->setCenter(photoImageView_->center());
}

void PCLandingViewController::_updatePhotoImageView()
{
    const std::optional<fnd::Data> copy = photoManager_ ? photoManager_->firstOriginalDisplayAsset() : std::nullopt;
    if (copy) {
        auto image = gfx::Image::decode(*copy);
        photoImageView_->setImage(image ? *image : nullptr);
    }
    if (photoImageView_->image())
        activityView_->stopAnimating();
}
