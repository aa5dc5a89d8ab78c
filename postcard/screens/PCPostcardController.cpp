#include "postcard/screens/PCPostcardController.h"

#include "postcard/screens/PCAuthViewController.h"
#include "postcard/screens/PCContactsViewController.h"
#include "postcard/screens/PCCropViewController.h"
#include "postcard/screens/PCLandingViewController.h"
#include "postcard/screens/PCMessageViewController.h"
#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCOrderViewController.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCCardApiModel.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCHelloManager.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCErrorAlert.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/Application.h"
#include "uikit/NavigationBar.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <algorithm>

namespace {

fnd::Error postcardError(int64_t code, std::string title, std::string reason)
{
    fnd::Error error = fnd::Error::make(std::string(kPCPostcardErrorDomain), code, std::move(title));
    error.userInfo.set(kPCLocalizedFailureReasonKey, std::move(reason));
    return error;
}

const char* yesNo(bool flag) { return flag ? "yes" : "no"; }

// Whether `screen` owns one of the client's cards, directly or under another card.
bool ownsCard(const ui::ViewController* screen)
{
    for (const auto& pair : PCModalManager::sharedManager()._modalViewPairs())
        if (pair->owner.get() == screen || pair->pairWithOwner(screen))
            return true;
    return false;
}

}  // namespace

PCPostcardController::PCPostcardController(std::weak_ptr<PCPostcardControllerDelegate> delegate)
    : postcardDelegate_(std::move(delegate))
{
}

PCPostcardController::~PCPostcardController() = default;

std::shared_ptr<PCPostcardController> PCPostcardController::create(std::vector<gfx::ImageRef> images, int product,
                                                                   std::optional<std::string> applicationKey,
                                                                   std::weak_ptr<PCPostcardControllerDelegate> delegate)
{
    auto landing = PCLandingViewController::create();
    auto controller = std::make_shared<PCPostcardController>(std::move(delegate));
    controller->pushViewController(landing, false);
    controller->shouldShowVerifyError_ = true;
    controller->originalStatusBarStatus_ = ui::Application::sharedApplication().isStatusBarHidden();

    if (!controller->_validateImages(images, product))
        return nullptr;
    if (!applicationKey) {
        controller->failInitiation(kPCErrorEmptyApplicationKey, "Empty application key",
                                   "The PCPostcardController requires an application key.");
        return nullptr;
    }

    controller->navigationBar()->setTintColor(ui::Color::gray(0.91f));
    auto weak = controller->weakSelf<PCPostcardController>();
    auto cancel = PCViewUtilities::navigationButtonForTitle("Cancel", [weak] {
        if (auto self = weak.lock())
            self->_cancelButtonTouched();
    });
    landing->navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(cancel));

    controller->configManager_ = PCConfigManager::initWithApplicationKey(std::move(*applicationKey));
    controller->photoManager_ = PCPhotoManager::initWithAssets(std::move(images), product);
    controller->sessionManager_ = PCSessionManager::init();
    controller->avatarManager_ = PCAvatarManager::init();
    controller->routeManager_ = PCRouteManager::init();
    controller->sessionManager_->retrieveAccountInfo();
    landing->configureForPresentationWithPhotoManager(controller->photoManager_);
    controller->observeNotifications();
    // Every start of the client performs a fresh hello.
    controller->startHello();
    controller->setShouldSkipCrop(controller->photoManager_->originalAssetsReadyForPrint());
    controller->analyticsLogger_ = PCAnalyticsLogger::init();
    PCAnalyticsLogger::startSession();
    controller->setModalPresentationStyle(PCViewUtilities::isPad() ? ui::ModalPresentationStyle::FormSheet
                                                                   : ui::ModalPresentationStyle::CurrentContext);
    // The card presenter must intercept modal presentations before the host
    // presents this controller; the screens after the landing one are reached
    // through the router, which links no screen and knows only what is
    // registered.
    PCModalManager::sharedManager().clearModalViewControllers();
    PCCropViewController::registerScreen();
    PCMessageViewController::registerScreen();
    PCOrderViewController::registerScreen();
    PCAuthViewController::registerScreen();
    PCContactsViewController::registerScreen();
    return controller;
}

bool PCPostcardController::_validateImages(const std::vector<gfx::ImageRef>& images, int /*product*/)
{
    bool valid = true;
    if (images.size() != 1) {
        failInitiation(kPCErrorIncorrectNumberOfImages, "Incorrect number of images",
                       "The PCProductTypePostcard requires 1 image.");
        valid = false;
    }
    if (std::any_of(images.begin(), images.end(), [](const gfx::ImageRef& image) { return !image; })) {
        failInitiation(kPCErrorInvalidImage, "Invalid type of image given",
                       "The PCPostcardController will only accept an array of UIImage objects.");
        valid = false;
    }
    return valid;
}

void PCPostcardController::failInitiation(int64_t code, std::string title, std::string reason)
{
    if (auto delegate = postcardDelegate())
        delegate->postcardControllerDidFailInitiationWithError(
            *this, postcardError(code, std::move(title), std::move(reason)));
}

void PCPostcardController::observeNotifications()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    orderObservation_ = center.observe(PCOrderDidProcessNotification, nullptr,
                                       [this](const fnd::Notification&) { _handleOrderNotification(); });
    cardApiObservation_ = center.observe(PCCardApiDidReceiveVerificationErrorNotification, nullptr,
                                         [this](const fnd::Notification&) { _handleCardApiNotification(); });
    helloObservation_ = center.observe(PCHelloManagerDidReceiveInvalidAppKeyNotification, nullptr,
                                       [this](const fnd::Notification&) { _handleHelloManagerNotification(); });
}

void PCPostcardController::startHello()
{
    if (helloManager_)
        replacedHelloManagers_.push_back(std::move(helloManager_));
    auto weak = weakSelf<PCPostcardController>();
    // The manager names itself to its callback, which is made before it.
    auto identity = std::make_shared<const PCHelloManager*>(nullptr);
    helloManager_ = PCHelloManager::managerWithTarget(
        weak, [weak, identity](const std::optional<std::string>& verification, const std::optional<fnd::Error>& error) {
            if (auto self = weak.lock())
                self->_helloManagerDidRetrieveVerification(*identity, verification, error);
        });
    *identity = helloManager_.get();
    helloManager_->retrieveHello();
}

// ---- host options

void PCPostcardController::setShouldSkipCrop(bool skip)
{
    shouldSkipCrop_ = skip;
    routeManager_->setShouldSkipCrop(skip);
    if (skip)
        photoManager_->createFirstFinalAssetIfNeeded();
}

void PCPostcardController::setShouldSkipPersonalize(bool skip)
{
    shouldSkipPersonalize_ = skip;
    routeManager_->setShouldSkipPersonalize(skip);
    if (skip && !didPreloadAvatar_)
        avatarManager_->clearAvatarSelection();
}

std::optional<std::string> PCPostcardController::message() const { return configManager_->message(); }

void PCPostcardController::setMessage(const std::string& message) { configManager_->updateMessage(message); }

gfx::ImageRef PCPostcardController::profilePhoto() const
{
    const auto index = avatarManager_->indexOfSelectedAvatar();
    const auto data = index ? avatarManager_->avatarAtIndex(*index) : std::nullopt;
    if (!data)
        return nullptr;
    auto image = gfx::Image::decode(*data);
    return image ? *image : nullptr;
}

void PCPostcardController::setProfilePhoto(gfx::ImageRef photo)
{
    didPreloadAvatar_ = true;
    avatarManager_->addLocalAvatar(std::move(photo), [](std::optional<std::string>) {});
}

const fnd::Value& PCPostcardController::recipients() const { return configManager_->recipients(); }

void PCPostcardController::setRecipients(const fnd::Value& recipients)
{
    fnd::Value kept = fnd::Value::array();
    for (const fnd::Value& entry : recipients.arrayValue()) {
        if (!entry.isDictionary())
            continue;
        fnd::Value address = fnd::Value::dictionary();
        for (const char* key : {"name", "street1", "street2", "city", "state", "country"})
            if (entry[key].isString())
                address.set(key, entry[key]);
        if (entry["zipcode"].isString())
            address.set("postalcode", entry["zipcode"]);
        const bool reachable =
            (address.contains("country") && address.contains("city")) || address.contains("postalcode");
        if (address.contains("name") && address.contains("street1") && reachable)
            kept.append(std::move(address));
    }
    configManager_->setRecipients(std::move(kept));
}

// ---- overrides

void PCPostcardController::pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated)
{
    if (!controller)
        return;
    if (!viewControllers().empty()) {
        if (!backButtonItem_) {
            auto weak = weakSelf<PCPostcardController>();
            backButtonItem_ =
                std::make_shared<ui::BarButtonItem>(PCViewUtilities::navigationBackButtonForTitle("Back", [weak] {
                    if (auto self = weak.lock())
                        self->_backButtonTouched();
                }));
        }
        controller->navigationItem().setHidesBackButton(true);
        controller->navigationItem().setLeftBarButtonItem(backButtonItem_);
    }
    PCViewUtilities::setNavigationLabelForViewController(*controller);
    ui::NavigationController::pushViewController(controller, animated);
}

void PCPostcardController::setDelegate(std::weak_ptr<ui::NavigationControllerDelegate> /*delegate*/) {}

void PCPostcardController::viewWillAppear(bool animated)
{
    ui::NavigationController::viewWillAppear(animated);
    ui::Application::sharedApplication().setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
}

void PCPostcardController::viewDidAppear(bool animated)
{
    ui::NavigationController::viewDidAppear(animated);
    fnd::Value parameters = fnd::Value::dictionary({{"skip_crop", yesNo(shouldSkipCrop_)},
                                                    {"skip_personalize", yesNo(shouldSkipPersonalize_)},
                                                    {"avatar", yesNo(didPreloadAvatar_)}});
    if (const auto& text = configManager_->message())
        parameters.set("message", *text);
    if (configManager_->recipients().count() > 0)
        parameters.set("recipients", configManager_->recipients());
    PCAnalyticsLogger::logEvent("EVENT_onStart", std::move(parameters));
}

void PCPostcardController::viewWillDisappear(bool animated)
{
    ui::NavigationController::viewWillDisappear(animated);
    ui::Application::sharedApplication().setStatusBarHidden(originalStatusBarStatus_, ui::StatusBarAnimation::Fade);
}

unsigned PCPostcardController::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMaskPortrait; }

// ---- actions and observers

void PCPostcardController::_cancelButtonTouched()
{
    if (auto delegate = postcardDelegate())
        delegate->postcardControllerDidCancel(*this);
}

void PCPostcardController::_backButtonTouched() { popViewControllerAnimated(true); }

void PCPostcardController::_handleOrderNotification()
{
    if (auto delegate = postcardDelegate())
        delegate->postcardControllerDidFinish(*this);
}

void PCPostcardController::_handleHelloManagerNotification()
{
    fnd::log("Postcard Service: Invalid app key submitted - Calling postcardControllerDidCancel...");
    fnd::RunLoop::main().performAfterDelay(kInvalidKeyCancelDelay, weakSelf<PCPostcardController>(),
                                           [](PCPostcardController& c) { c._cancelButtonTouched(); });
}

void PCPostcardController::_handleCardApiNotification()
{
    if (shouldShowVerifyError_) {
        shouldShowVerifyError_ = false;
        ui::AlertView::create(kVerifyErrorTitle, kVerifyErrorMessage, weakSelf<ui::AlertViewDelegate>(), "OK")->show();
    }
    sessionManager_->updateCardApiAuthentication(false);
    sessionManager_->updateVerification(std::nullopt);
    startHello();
    fnd::RunLoop::main().performAfterDelay(kPopAfterVerificationErrorDelay, weakSelf<PCPostcardController>(),
                                           [](PCPostcardController& c) { c._popAfterHandlingCardApiNotification(); });
}

void PCPostcardController::_popAfterHandlingCardApiNotification()
{
    // A stack screen's modal screen or card (the sign-in form, say) would
    // otherwise stay up over the landing screen, its completion pushing nowhere.
    for (const auto& screen : viewControllers()) {
        if (screen->modalViewController()) {
            screen->dismissModalViewControllerAnimated(true);
            break;
        }
        if (ownsCard(screen.get())) {
            PCModalManager::sharedManager().dismissModalViewControllerAnimated(true, screen.get());
            break;
        }
    }
    popToRootViewControllerAnimated(true);
}

void PCPostcardController::_helloManagerDidRetrieveVerification(const PCHelloManager* manager,
                                                                const std::optional<std::string>& /*verification*/,
                                                                const std::optional<fnd::Error>& error)
{
    // Each step that needs a verification asks again through the router; but
    // a service that cannot be reached at all is said at once, before the
    // user crops and writes a card that cannot be sent.
    if (helloManager_.get() == manager)
        helloManager_.reset();
    std::erase_if(replacedHelloManagers_, [manager](const auto& replaced) { return replaced.get() == manager; });
    if (error && PCHelloManager::isUnreachableError(*error))
        PCShowErrorAlert(*error);
}

void PCPostcardController::alertViewDidDismissWithButtonIndex(ui::AlertView& /*alert*/, int /*buttonIndex*/)
{
    shouldShowVerifyError_ = true;
}
