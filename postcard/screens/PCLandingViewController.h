#pragma once

#include "postcard/session/PCKeyValueObserving.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/ViewController.h"

#include "foundation/Error.h"
#include "foundation/ObservationToken.h"

#include <memory>
#include <optional>
#include <string>

class PCHelloManager;
class PCPhotoManager;

// The first screen of the postcard flow and the root of its navigation
// stack: the user's photo inside a postcard-shaped preview, the way on, and
// "Log out" while the user is signed in to the service. Its views come from
// its interface file; the layout follows the photo's orientation (a square
// or missing photo is landscape) and the idiom.
class PCLandingViewController : public ui::ViewController {
public:
    static constexpr const char* kNibName = "Postcard.framework/Resources/PCLandingView";
    static constexpr const char* kLogoImage = "Postcard.framework/Resources/img_navigation_logo.png";

    // Observes the session's sign-in changes for as long as it lives.
    static std::shared_ptr<PCLandingViewController> create();

    PCLandingViewController();

    // Once, before the screen is shown: the photo is shown as soon as its
    // display copy exists, and replaced whenever the copies change.
    void configureForPresentationWithPhotoManager(std::shared_ptr<PCPhotoManager> photoManager);
    void continueButtonTouched();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    // ---- outlets, set by the interface file
    ui::ImageView* backgroundImageView() const { return backgroundImageView_.get(); }
    void setBackgroundImageView(std::shared_ptr<ui::ImageView> view) { backgroundImageView_ = std::move(view); }
    ui::ImageView* photoImageView() const { return photoImageView_.get(); }
    void setPhotoImageView(std::shared_ptr<ui::ImageView> view) { photoImageView_ = std::move(view); }
    ui::Label* infoLabel() const { return infoLabel_.get(); }
    void setInfoLabel(std::shared_ptr<ui::Label> label) { infoLabel_ = std::move(label); }
    ui::Button* continueButton() const { return continueButton_.get(); }
    void setContinueButton(std::shared_ptr<ui::Button> button) { continueButton_ = std::move(button); }
    ui::ActivityIndicatorView* activityView() const { return activityView_.get(); }
    void setActivityView(std::shared_ptr<ui::ActivityIndicatorView> view) { activityView_ = std::move(view); }

    // While a log-out's hello runs.
    const std::shared_ptr<PCHelloManager>& helloManager() const { return helloManager_; }

    void _logoutButtonTouched();
    void _handleCardApiNotification();
    void _helloManagerDidRetrieveVerification(const std::optional<std::string>& verification,
                                              const std::optional<fnd::Error>& error);

private:
    // The interface file's builder; registered when the first screen is made.
    static void registerInterface();
    void _configureLayoutBasedOnImageSize();
    void _updatePhotoImageView();
    // "Log out" while signed in, nothing otherwise.
    void updateLogoutButton();

    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::ImageView> photoImageView_;
    std::shared_ptr<ui::Label> infoLabel_;
    std::shared_ptr<ui::Button> continueButton_;
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;

    std::shared_ptr<PCPhotoManager> photoManager_;
    PCKeyValueObservable::Registration displayAssetsObservation_;
    std::shared_ptr<PCHelloManager> helloManager_;
    fnd::ObservationToken cardApiObservation_;
};
