#pragma once

#include "postcard/screens/PCOrderManagerHolder.h"
#include "postcard/session/PCKeyValueObserving.h"
#include "postcard/views/PCAvatarView.h"

#include "services/ImagePickerController.h"
#include "uikit/ActionSheet.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/PopoverController.h"
#include "uikit/TextView.h"
#include "uikit/ViewController.h"

#include "foundation/Error.h"
#include "foundation/ObservationToken.h"

#include <memory>
#include <optional>
#include <string>

class PCAvatarManager;
class PCConfigManager;
class PCHelloManager;
class PCPhotoManager;
class PCProductView;

// The "Personalize" step: the message for the back of the card and the
// profile photo printed beside it, over a preview of the card. On the pad
// the user types on the preview itself; elsewhere an editor panel rides on
// the keyboard. Going on makes sure a verification is held (a hello), then
// moves to the next screen of the order it starts.
class PCMessageViewController : public ui::ViewController,
                                public PCOrderManagerHolder,
                                public PCAvatarViewDataSource,
                                public PCAvatarViewDelegate,
                                public ui::TextViewDelegate,
                                public ui::ActionSheetDelegate,
                                public ui::PopoverControllerDelegate,
                                public svc::ImagePickerControllerDelegate {
public:
    static constexpr const char* kNibName = "Postcard.framework/Resources/PCMessageView";
    // Neither panel open, choosing a profile photo, editing the message.
    enum State : int { StateNone = 0, StateAvatar = 1, StateMessage = 2 };
    static constexpr double kTransitionDuration = 0.3;
    // How far the whole flow moves up while the editor sits on the keyboard.
    static constexpr ui::Float kKeyboardLift = 50;

    static std::shared_ptr<PCMessageViewController> create();
    // Registers the interface file and the screen with the flow router.
    static void registerScreen();
    static constexpr const char* kUploadFailedTitle = "We're Sorry";
    static constexpr const char* kUploadFailedMessage =
        "Your photo could not be uploaded. Please check your connection; it is sent again when you place your "
        "order.";

    PCMessageViewController();
    ~PCMessageViewController() override;

    std::shared_ptr<PCOrderManager> orderManager() const override { return orderManager_; }
    int state() const { return state_; }

    void messageButtonTouched();
    void avatarButtonTouched();
    void messageDoneButtonTouched();
    void resignButtonTouched();
    void continueButtonTouched();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // ---- the strip
    int numberOfAvatarsInAvatarView(PCAvatarView& view) override;
    gfx::ImageRef avatarViewImageForAvatarAtIndex(PCAvatarView& view, int index) override;
    std::optional<int> selectedAvatarIndexInAvatarView(PCAvatarView& view) override;
    void avatarViewDidSelectAvatarAtIndex(PCAvatarView& view, int index) override;
    void avatarViewDidRequestDeletionAtIndex(PCAvatarView& view, int index) override;
    void avatarViewDidRequestNewAvatar(PCAvatarView& view) override;
    void avatarViewDidRequestNoAvatar(PCAvatarView& view) override;

    // ---- the message
    bool textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const std::string& text) override;
    void textViewDidChange(ui::TextView& textView) override;

    // ---- choosing a new profile photo
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
    void imagePickerController(svc::ImagePickerController& picker, const svc::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(svc::ImagePickerController& picker) override;

    void _helloManagerDidRetrieveVerification(const std::optional<std::string>& verification,
                                              const std::optional<fnd::Error>& error);

    // ---- outlets, set by the interface file
    PCAvatarView* avatarView() const { return avatarView_.get(); }
    void setAvatarView(std::shared_ptr<PCAvatarView> view) { avatarView_ = std::move(view); }
    ui::View* containerView() const { return containerView_.get(); }
    void setContainerView(std::shared_ptr<ui::View> view) { containerView_ = std::move(view); }
    ui::View* messageContainerView() const { return messageContainerView_.get(); }
    void setMessageContainerView(std::shared_ptr<ui::View> view) { messageContainerView_ = std::move(view); }
    ui::TextView* messageTextView() const { return messageTextView_.get(); }
    void setMessageTextView(std::shared_ptr<ui::TextView> view) { messageTextView_ = std::move(view); }
    ui::Button* messageButton() const { return messageButton_.get(); }
    void setMessageButton(std::shared_ptr<ui::Button> button) { messageButton_ = std::move(button); }
    ui::Button* avatarButton() const { return avatarButton_.get(); }
    void setAvatarButton(std::shared_ptr<ui::Button> button) { avatarButton_ = std::move(button); }
    ui::Button* resignButton() const { return resignButton_.get(); }
    void setResignButton(std::shared_ptr<ui::Button> button) { resignButton_ = std::move(button); }
    ui::Button* continueButton() const { return continueButton_.get(); }
    void setContinueButton(std::shared_ptr<ui::Button> button) { continueButton_ = std::move(button); }
    ui::Label* infoLabel() const { return infoLabel_.get(); }
    void setInfoLabel(std::shared_ptr<ui::Label> label) { infoLabel_ = std::move(label); }

    PCProductView* productView() const { return productView_.get(); }
    ui::ActionSheet* actionSheet() const { return actionSheet_.get(); }
    ui::PopoverController* popoverController() const { return popoverController_.get(); }

private:
    static void registerInterface();
    void _transitionToState(int state, bool animated);
    void keyboardWillShow(const fnd::Value& userInfo);
    void keyboardWillHide(const fnd::Value& userInfo);
    void showPicker(svc::ImagePickerController::SourceType source);
    void closePicker();
    void addPickedPhoto(gfx::ImageRef image);
    // The view typed into: the preview on the pad, the editor elsewhere.
    ui::Responder& editingView() const;
    // An alert when the card's photo failed to upload.
    void tellIfTheUploadFailed();

    std::shared_ptr<PCAvatarView> avatarView_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::View> messageContainerView_;
    std::shared_ptr<ui::TextView> messageTextView_;
    std::shared_ptr<ui::Button> messageButton_;
    std::shared_ptr<ui::Button> avatarButton_;
    std::shared_ptr<ui::Button> resignButton_;
    std::shared_ptr<ui::Button> continueButton_;
    std::shared_ptr<ui::Label> infoLabel_;

    std::shared_ptr<PCProductView> productView_;
    std::shared_ptr<ui::ActionSheet> actionSheet_;
    std::shared_ptr<ui::PopoverController> popoverController_;
    std::shared_ptr<svc::ImagePickerController> modalPicker_;
    std::shared_ptr<PCHelloManager> helloManager_;

    std::shared_ptr<PCAvatarManager> avatarManager_;
    std::shared_ptr<PCPhotoManager> photoManager_;
    // The manager's failure count when this screen last told one.
    unsigned uploadFailuresTold_ = 0;
    std::shared_ptr<PCConfigManager> configManager_;
    std::shared_ptr<PCOrderManager> orderManager_;
    int state_ = StateNone;

    // The preview's profile photo and print photo.
    PCKeyValueObservable::Registration cardPictures_;
    fnd::ObservationToken keyboardShowObservation_;
    fnd::ObservationToken keyboardHideObservation_;
    PCKeyValueObservable::Registration uploadObservation_;  // while the screen is shown
};
