#include "postcard/screens/PCMessageViewController.h"

#include "postcard/screens/PCCardPictures.h"
#include "postcard/screens/PCPushNextScreen.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCHelloManager.h"
#include "postcard/session/PCOrderManager.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCErrorAlert.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCProductView.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"

#include "foundation/DispatchQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Utf16.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kMessageRoute = 2;
constexpr const char* kLibraryButton = "Choose from library";
constexpr const char* kCameraButton = "Take picture";
// A library photo is read no larger than this: a profile photo is 200 x 200.
constexpr int kPickedPhotoMaxPixels = 1024;

void showAccessError() { PCShowAlert("Oops", "Sorry! There was a problem accessing the images on your device."); }

// The button's image for the normal state: "_active" while its panel is open, "_ipad" on the pad.
gfx::ImageRef personalizeButtonImage(const std::string& kind, bool active)
{
    return gfx::Image::named("Postcard.framework/Resources/btn_personalize_add_" + kind + (active ? "_active" : "") +
                             (PCViewUtilities::isPad() ? "_ipad" : "") + ".png");
}

// `text` with the UTF-16 `range` replaced by `replacement`; a range past the end stops there.
std::string replacing(std::string_view text, ui::TextRange range, std::string_view replacement)
{
    std::u16string units = fnd::utf8ToUtf16(text);
    const size_t location = std::min(range.location, units.size());
    const size_t length = std::min(range.length, units.size() - location);
    units.replace(location, length, fnd::utf8ToUtf16(replacement));
    return fnd::utf16ToUtf8(units);
}

// The keyboard's animation: its duration and its curve as animation options.
std::pair<double, unsigned> keyboardAnimation(const fnd::Value& userInfo)
{
    const auto curve = userInfo[ui::kKeyboardAnimationCurveUserInfoKey].integerValue();
    return {userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue(), unsigned(curve) << 16};
}

}  // namespace

std::shared_ptr<PCMessageViewController> PCMessageViewController::create()
{
    registerInterface();
    return std::make_shared<PCMessageViewController>();
}

PCMessageViewController::PCMessageViewController()
    : ui::ViewController(kNibName), avatarManager_(PCAvatarManager::sharedManager()),
      photoManager_(PCPhotoManager::sharedManager()), configManager_(PCConfigManager::sharedManager()),
      orderManager_(PCOrderManager::init())
{
    setTitle("Personalize");
}

PCMessageViewController::~PCMessageViewController()
{
    if (helloManager_)
        helloManager_->cancel();
}

void PCMessageViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const bool pad = PCViewUtilities::isPad();
    productView_ = PCProductView::initWithOrigin({10, 99}, pad ? PCProductView::SizeLarge : PCProductView::SizeSmall);
    containerView_->addSubview(productView_);
    if (pad)
        productView_->setMessageTextViewDelegate(weakSelf<ui::TextViewDelegate>());
    avatarView_->setDelegate(weakSelf<PCAvatarViewDelegate>());
    avatarView_->setDataSource(weakSelf<PCAvatarViewDataSource>());

    cardPictures_ = PCShowCardPictures(productView_, avatarManager_, photoManager_);

    // The editor scrolls its text clear of the panel's edge.
    const ui::Float bottom = messageTextView_->frame().height() - messageContainerView_->frame().height() + 30;
    messageTextView_->setContentInset({-3, 0, bottom, 0});
    messageTextView_->setScrollIndicatorInsets({1, 0, bottom, 2});
    const std::string message = configManager_ ? configManager_->message().value_or("") : "";
    messageTextView_->setText(message);
    productView_->setMessage(message);
    if (auto router = PCRouteManager::sharedManager())
        continueButton_->setTitle(router->continueStringForCurrentRoute(kMessageRoute));
    _transitionToState(state_, false);

    const ui::Size buttonSize = pad ? ui::Size{255, 44} : ui::Size{145, 34};
    const ui::Float top = productView_->frame().maxY() + 12;
    messageButton_->setFrame({{10, top}, buttonSize});
    avatarButton_->setFrame({{10 + buttonSize.width + 10, top}, buttonSize});
    infoLabel_->setText(
        pad ? "If you would like, you can add a message or a profile photo to the back of the card. Tap "
              "to flip the card over and see a preview of your photo."
            : "If you would like, you can add a message or a profile photo to the back of the card.");
}

void PCMessageViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    auto weak = weakSelf<PCMessageViewController>();
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    keyboardShowObservation_ =
        center.observe(ui::kKeyboardWillShowNotification, nullptr, [weak](const fnd::Notification& note) {
            if (auto self = weak.lock())
                self->keyboardWillShow(note.userInfo());
        });
    keyboardHideObservation_ =
        center.observe(ui::kKeyboardWillHideNotification, nullptr, [weak](const fnd::Notification& note) {
            if (auto self = weak.lock())
                self->keyboardWillHide(note.userInfo());
        });
    // The photo's upload starts as this screen comes: a failure is told here,
    // while the user writes, not only when the order asks for the photo.
    if (photoManager_)
        uploadObservation_ = photoManager_->addObserver("photoReferences", PCKeyValueObservable::New,
                                                        [weak](auto, const PCKeyValueChange&) {
                                                            if (auto self = weak.lock())
                                                                self->tellIfTheUploadFailed();
                                                        });
}

void PCMessageViewController::tellIfTheUploadFailed()
{
    // Asked at every appearance: coming back from the next screen must not
    // tell the same failure again, while a later upload's failure is new.
    if (!photoManager_ || !photoManager_->firstUploadFailed() ||
        photoManager_->firstUploadFailures() == uploadFailuresTold_)
        return;
    uploadFailuresTold_ = photoManager_->firstUploadFailures();
    PCShowAlert(kUploadFailedTitle, kUploadFailedMessage);
}

void PCMessageViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    productView_->switchToPosition(PCProductView::PositionBack, animated);
    PCAnalyticsLogger::logEvent("VIEW_message");
    tellIfTheUploadFailed();  // it may have failed before the screen came
}

void PCMessageViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    keyboardShowObservation_ = {};
    keyboardHideObservation_ = {};
    uploadObservation_ = {};
}

bool PCMessageViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

unsigned PCMessageViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMaskPortrait;
}

void PCMessageViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation, double)
{
    if (actionSheet_)
        actionSheet_->dismissWithClickedButtonIndex(actionSheet_->cancelButtonIndex(), true);
    if (popoverController_)
        popoverController_->dismissPopoverAnimated(true);
    actionSheet_.reset();
    popoverController_.reset();
}

ui::Responder& PCMessageViewController::editingView() const
{
    if (PCViewUtilities::isPad())
        return *productView_;
    return *messageTextView_;
}

void PCMessageViewController::_transitionToState(int state, bool animated)
{
    view()->setUserInteractionEnabled(false);
    messageButton_->setSelected(state == StateMessage);
    messageButton_->setImage(personalizeButtonImage("message", state == StateMessage));
    avatarButton_->setSelected(state == StateAvatar);
    avatarButton_->setImage(personalizeButtonImage("avatar", state == StateAvatar));
    resignButton_->setHidden(state == StateNone);
    if (state != StateNone)
        productView_->switchToPosition(PCProductView::PositionBack, animated);
    if (state == StateMessage)
        editingView().becomeFirstResponder();
    else
        editingView().resignFirstResponder();

    auto weak = weakSelf<PCMessageViewController>();
    const ui::Float top = state == StateAvatar ? 0 : -avatarView_->frame().height();
    ui::View::animate(
        animated ? kTransitionDuration : 0, 0, ui::AnimationOptionCurveEaseOut,
        [weak, top] {
            if (auto self = weak.lock()) {
                ui::Rect frame = self->containerView_->frame();
                frame.origin.y = top;
                self->containerView_->setFrame(frame);
            }
        },
        [weak, state](bool) {
            if (auto self = weak.lock()) {
                self->state_ = state;
                self->view()->setUserInteractionEnabled(true);
            }
        });
}

void PCMessageViewController::messageButtonTouched()
{
    _transitionToState(messageButton_->isSelected() ? StateNone : StateMessage, true);
    auto session = PCSessionManager::sharedManager();
    if (!configManager_ || configManager_->message() || !session || !session->name())
        return;
    const std::string message = "\n\nBest wishes,\n" + *session->name();
    configManager_->setMessage(message);
    messageTextView_->setText(message);
    productView_->setMessage(message);
    messageTextView_->setSelectedRange({0, 0});
    productView_->setSelectedRange({0, 0});
}

void PCMessageViewController::avatarButtonTouched()
{
    _transitionToState(avatarButton_->isSelected() ? StateNone : StateAvatar, true);
}

void PCMessageViewController::messageDoneButtonTouched() { _transitionToState(StateNone, true); }

void PCMessageViewController::resignButtonTouched() { _transitionToState(StateNone, true); }

// ---- the message --------------------------------------------------------

bool PCMessageViewController::textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                                              const std::string& text)
{
    // Deleting always goes through, even when the text is already too long.
    if (text.empty() || text == "\b")
        return true;
    return PCConfigManager::_messageIsUnderLengthConstraints(replacing(textView.text(), range, text));
}

void PCMessageViewController::textViewDidChange(ui::TextView&)
{
    if (!PCViewUtilities::isPad())
        productView_->setMessage(messageTextView_->text());
    if (configManager_)
        configManager_->setMessage(productView_->message());
}

void PCMessageViewController::keyboardWillShow(const fnd::Value& userInfo)
{
    if (PCViewUtilities::isPad())
        return;
    const ui::Rect keyboard = ui::Keyboard::frameFromUserInfo(userInfo, ui::kKeyboardFrameEndUserInfoKey);
    const auto [duration, options] = keyboardAnimation(userInfo);
    auto weak = weakSelf<PCMessageViewController>();
    ui::View::animate(duration, 0, options, [weak] {
        auto self = weak.lock();
        if (!self || !self->navigationController())
            return;
        ui::View& flow = *self->navigationController()->view();
        flow.setCenter({flow.center().x, flow.center().y - kKeyboardLift});
    });
    // The panel follows halfway through, so it lands on the keyboard's top.
    ui::View::animate(duration, duration / 2, options, [weak, keyboard] {
        if (auto self = weak.lock()) {
            ui::Rect panel = self->messageContainerView_->frame();
            panel.origin.y = self->view()->bounds().height() - panel.height() - keyboard.height() + kKeyboardLift;
            self->messageContainerView_->setFrame(panel);
        }
    });
}

void PCMessageViewController::keyboardWillHide(const fnd::Value& userInfo)
{
    if (PCViewUtilities::isPad()) {
        messageButton_->setSelected(false);
        messageButton_->setImage(personalizeButtonImage("message", false));
        return;
    }
    const auto [duration, options] = keyboardAnimation(userInfo);
    auto weak = weakSelf<PCMessageViewController>();
    ui::View::animate(duration, 0, options, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto* navigation = self->navigationController()) {
            ui::View& flow = *navigation->view();
            flow.setCenter({flow.center().x, flow.center().y + kKeyboardLift});
        }
        ui::Rect panel = self->messageContainerView_->frame();
        panel.origin.y = self->view()->bounds().height();
        self->messageContainerView_->setFrame(panel);
    });
}

// ---- the strip ----------------------------------------------------------

int PCMessageViewController::numberOfAvatarsInAvatarView(PCAvatarView&)
{
    return avatarManager_ ? int(avatarManager_->numberOfAvatars()) : 0;
}

gfx::ImageRef PCMessageViewController::avatarViewImageForAvatarAtIndex(PCAvatarView&, int index)
{
    const auto data = avatarManager_ && index >= 0 ? avatarManager_->avatarAtIndex(size_t(index)) : std::nullopt;
    return data ? gfx::Image::fromData(*data) : nullptr;
}

std::optional<int> PCMessageViewController::selectedAvatarIndexInAvatarView(PCAvatarView&)
{
    const auto index = avatarManager_ ? avatarManager_->indexOfSelectedAvatar() : std::nullopt;
    return index ? std::optional<int>(int(*index)) : std::nullopt;
}

void PCMessageViewController::avatarViewDidSelectAvatarAtIndex(PCAvatarView&, int index)
{
    if (avatarManager_ && index >= 0)
        avatarManager_->selectAvatarAtIndex(size_t(index));
}

void PCMessageViewController::avatarViewDidRequestDeletionAtIndex(PCAvatarView& view, int index)
{
    if (avatarManager_ && index >= 0)
        avatarManager_->deleteAvatarAtIndex(size_t(index));
    view.reloadData();
}

void PCMessageViewController::avatarViewDidRequestNoAvatar(PCAvatarView&)
{
    if (avatarManager_)
        avatarManager_->clearAvatarSelection();
}

// ---- a new profile photo ------------------------------------------------

void PCMessageViewController::avatarViewDidRequestNewAvatar(PCAvatarView& strip)
{
    using Picker = svc::ImagePickerController;
    std::vector<std::string> sources{kLibraryButton};
    if (Picker::isSourceTypeAvailable(Picker::SourceType::Camera))
        sources.push_back(kCameraButton);
    const bool pad = PCViewUtilities::isPad();
    actionSheet_ = ui::ActionSheet::create("Add a profile photo", weakSelf<ui::ActionSheetDelegate>(),
                                           pad ? "" : "Cancel", "", std::move(sources));
    if (pad)
        actionSheet_->showFromRect(view()->convertRectFromView(strip.newButtonRect(), &strip), view().get(), true);
    else
        actionSheet_->showInView(view().get());
}

void PCMessageViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    auto keep = actionSheet_;  // the sheet outlives its own call
    actionSheet_.reset();
    if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex())
        return;
    using Source = svc::ImagePickerController::SourceType;
    const Source source = buttonIndex == sheet.firstOtherButtonIndex() ? Source::PhotoLibrary : Source::Camera;
    // The camera may have been unplugged while the sheet was up.
    if (!svc::ImagePickerController::isSourceTypeAvailable(source)) {
        PCShowAlert("We're Sorry", "That action is currently unavailable. Please try again.");
        return;
    }
    showPicker(source);
}

void PCMessageViewController::showPicker(svc::ImagePickerController::SourceType source)
{
    using Picker = svc::ImagePickerController;
    std::shared_ptr<Picker> picker;
    try {
        picker = std::make_shared<Picker>();
        picker->setSourceType(source);
        picker->setAllowsEditing(true);
        picker->setDelegate(weakSelf<svc::ImagePickerControllerDelegate>());
        if (source == Picker::SourceType::Camera && Picker::isCameraDeviceAvailable(Picker::CameraDevice::Front))
            picker->setCameraDevice(Picker::CameraDevice::Front);
    } catch (const std::exception&) {
        showAccessError();
        return;
    }
    if (PCViewUtilities::isPad()) {
        popoverController_ = std::make_shared<ui::PopoverController>(picker);
        popoverController_->setDelegate(weakSelf<ui::PopoverControllerDelegate>());
        popoverController_->presentPopoverFromRect(
            view()->convertRectFromView(avatarView_->newButtonRect(), avatarView_.get()), view().get(),
            ui::PopoverArrowDirectionAny, true);
    } else {
        modalPicker_ = picker;
        presentModalViewController(picker, true);
    }
}

void PCMessageViewController::closePicker()
{
    if (popoverController_) {
        popoverController_->dismissPopoverAnimated(true);
        popoverController_.reset();
    }
    if (modalPicker_) {
        dismissModalViewControllerAnimated(true);
        modalPicker_.reset();
    }
}

void PCMessageViewController::popoverControllerDidDismissPopover(ui::PopoverController&) { popoverController_.reset(); }

void PCMessageViewController::imagePickerControllerDidCancel(svc::ImagePickerController&) { closePicker(); }

// There is no editing step: the picked photo is the one to use. A library
// pick comes as a file, read off the main thread at a size fit for a
// profile photo.
void PCMessageViewController::imagePickerController(svc::ImagePickerController&, const svc::ImagePickerInfo& info)
{
    closePicker();
    if (info.originalImage) {
        addPickedPhoto(info.originalImage);
        return;
    }
    if (info.originalImageFile.empty()) {
        showAccessError();
        return;
    }
    auto weak = weakSelf<PCMessageViewController>();
    fnd::DispatchQueue::global()->async([weak, path = info.originalImageFile] {
        gfx::ImageRef image = gfx::Image::thumbnailFromFile(path, kPickedPhotoMaxPixels);
        fnd::DispatchQueue::main()->async([weak, image] {
            if (auto self = weak.lock())
                self->addPickedPhoto(image);
        });
    });
}

void PCMessageViewController::addPickedPhoto(gfx::ImageRef image)
{
    if (!image || !avatarManager_) {
        showAccessError();
        return;
    }
    auto weak = weakSelf<PCMessageViewController>();
    avatarManager_->addLocalAvatar(std::move(image), [weak](const std::optional<std::string>&) {
        if (auto self = weak.lock())
            self->avatarView_->reloadData();
    });
}

// ---- going on -----------------------------------------------------------

void PCMessageViewController::continueButtonTouched()
{
    auto weak = weakSelf<PCMessageViewController>();
    helloManager_ = PCHelloManager::managerWithTarget(
        std::weak_ptr<const void>(weak), [weak](const auto& verification, const auto& error) {
            if (auto self = weak.lock())
                self->_helloManagerDidRetrieveVerification(verification, error);
        });
    // A NO means the callback already ran (and may have dropped the manager).
    auto hello = helloManager_;
    if (hello->retrieveHelloIfNeeded())
        PCLoadingView::showLoadingViewInView(*view(), "Loading...", true);
}

void PCMessageViewController::_helloManagerDidRetrieveVerification(const std::optional<std::string>& verification,
                                                                   const std::optional<fnd::Error>& error)
{
    PCLoadingView::hideLoadingViewForView(*view(), true);
    helloManager_.reset();
    if (verification) {
        if (configManager_)
            configManager_->setMessage(productView_->message());
        PCPushNextScreen(kMessageRoute, sharedAs<PCMessageViewController>());
    } else if (error) {
        PCShowErrorAlert(*error);
    }
}
