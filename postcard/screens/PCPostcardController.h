#pragma once

#include "uikit/AlertView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"

#include "graphics/Image.h"

#include "foundation/Error.h"
#include "foundation/ObservationToken.h"
#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PCAnalyticsLogger;
class PCAvatarManager;
class PCConfigManager;
class PCHelloManager;
class PCLandingViewController;
class PCPhotoManager;
class PCPostcardController;
class PCRouteManager;
class PCSessionManager;

// How the postcard client reports back to its host. Each message comes at
// most once per controller; a failed start is the only message the host can
// get without anything having been shown.
class PCPostcardControllerDelegate {
public:
    virtual ~PCPostcardControllerDelegate() = default;
    // The order went through.
    virtual void postcardControllerDidFinish(PCPostcardController& controller) = 0;
    // The user left the postcard screens, or the service refused the key.
    virtual void postcardControllerDidCancel(PCPostcardController& controller) = 0;
    // The controller could not start; no controller is handed to the host.
    virtual void postcardControllerDidFailInitiationWithError(PCPostcardController& controller,
                                                              const fnd::Error& error) = 0;
};

// The only product the service offers here: a postcard, from exactly one image.
inline constexpr int PCProductTypePostcard = 0;

inline constexpr std::string_view kPCPostcardErrorDomain = "PCPostcardErrorDomain";
// Beside the title (the localized description), why it failed.
inline constexpr const char* kPCLocalizedFailureReasonKey = "NSLocalizedFailureReason";
inline constexpr int64_t kPCErrorIncorrectNumberOfImages = 100;
inline constexpr int64_t kPCErrorInvalidImage = 101;
inline constexpr int64_t kPCErrorEmptyApplicationKey = 200;

// Posted, with no object, by the last screen of an order once the user is done.
inline constexpr std::string_view PCOrderDidProcessNotification = "PCOrderDidProcessNotification";

// The postcard client's entry and the container of all its screens: the host
// makes it with the image, the product and the service's key, presents it,
// and hears the outcome through the delegate. Making it checks the
// arguments, makes the client's managers (each the shared one of its class),
// asks the service for a fresh hello and puts the landing screen at the root.
// It also reacts to a verification the service no longer takes (sign out,
// hello again, back to the landing screen) and to a key it refuses (cancel).
class PCPostcardController : public ui::NavigationController, public ui::AlertViewDelegate {
public:
    static constexpr double kInvalidKeyCancelDelay = 0.25;
    static constexpr double kPopAfterVerificationErrorDelay = 0.5;
    static constexpr const char* kVerifyErrorTitle = "We're Sorry";
    static constexpr const char* kVerifyErrorMessage =
        "There was an error while creating your postcard. Please try again. (Code: SVE-1)";

    // Null, after telling the delegate each rule that failed, when the images
    // are not one image or the key is absent. An empty key is taken: the
    // service refuses it at the first hello.
    static std::shared_ptr<PCPostcardController> create(std::vector<gfx::ImageRef> images, int product,
                                                        std::optional<std::string> applicationKey,
                                                        std::weak_ptr<PCPostcardControllerDelegate> delegate);

    // ---- host options (the share manager sets none)
    bool shouldSkipCrop() const { return shouldSkipCrop_; }
    void setShouldSkipCrop(bool skip);
    bool shouldSkipPersonalize() const { return shouldSkipPersonalize_; }
    void setShouldSkipPersonalize(bool skip);
    std::optional<std::string> message() const;
    void setMessage(const std::string& message);
    // The selected profile photo, if any.
    gfx::ImageRef profilePhoto() const;
    void setProfilePhoto(gfx::ImageRef photo);
    const fnd::Value& recipients() const;
    // Keeps the entries (dictionaries) that have a name, a first street line
    // and either a country with a city or a zip code; text fields only, the
    // zip code under "postalcode".
    void setRecipients(const fnd::Value& recipients);
    std::shared_ptr<PCPostcardControllerDelegate> postcardDelegate() const { return postcardDelegate_.lock(); }
    void setPostcardDelegate(std::weak_ptr<PCPostcardControllerDelegate> delegate)
    {
        postcardDelegate_ = std::move(delegate);
    }

    // ---- the managers of this start of the client
    const std::shared_ptr<PCConfigManager>& configManager() const { return configManager_; }
    const std::shared_ptr<PCHelloManager>& helloManager() const { return helloManager_; }
    const std::shared_ptr<PCPhotoManager>& photoManager() const { return photoManager_; }
    const std::shared_ptr<PCSessionManager>& sessionManager() const { return sessionManager_; }
    const std::shared_ptr<PCAvatarManager>& avatarManager() const { return avatarManager_; }
    const std::shared_ptr<PCRouteManager>& routeManager() const { return routeManager_; }
    const std::shared_ptr<PCAnalyticsLogger>& analyticsLogger() const { return analyticsLogger_; }

    // ---- overrides
    // Every screen but the first gets the one shared "Back" item; every
    // screen gets the client's title label.
    void pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated) override;
    // The client's screens need no navigation delegate: ignored.
    void setDelegate(std::weak_ptr<ui::NavigationControllerDelegate> delegate) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    // Public for std::make_shared; use create.
    explicit PCPostcardController(std::weak_ptr<PCPostcardControllerDelegate> delegate);
    ~PCPostcardController() override;

private:
    // Tells the delegate each rule the images break; false when any.
    bool _validateImages(const std::vector<gfx::ImageRef>& images, int product);
    void failInitiation(int64_t code, std::string title, std::string reason);
    void startHello();
    void observeNotifications();

    void _cancelButtonTouched();
    void _backButtonTouched();
    void _handleOrderNotification();
    void _handleCardApiNotification();
    void _popAfterHandlingCardApiNotification();
    void _handleHelloManagerNotification();
    void _helloManagerDidRetrieveVerification(const PCHelloManager* manager,
                                              const std::optional<std::string>& verification,
                                              const std::optional<fnd::Error>& error);

    std::weak_ptr<PCPostcardControllerDelegate> postcardDelegate_;
    bool shouldShowVerifyError_ = true;
    bool shouldSkipCrop_ = false;
    bool shouldSkipPersonalize_ = false;
    bool originalStatusBarStatus_ = false;
    bool didPreloadAvatar_ = false;
    std::shared_ptr<PCConfigManager> configManager_;
    std::shared_ptr<PCHelloManager> helloManager_;
    // Hellos a newer one replaced: each runs to its answer, so the service
    // hears every restart.
    std::vector<std::shared_ptr<PCHelloManager>> replacedHelloManagers_;
    std::shared_ptr<PCPhotoManager> photoManager_;
    std::shared_ptr<PCSessionManager> sessionManager_;
    std::shared_ptr<PCAvatarManager> avatarManager_;
    std::shared_ptr<PCRouteManager> routeManager_;
    std::shared_ptr<PCAnalyticsLogger> analyticsLogger_;
    std::shared_ptr<ui::BarButtonItem> backButtonItem_;
    // Declared last: they end before the managers their blocks use.
    fnd::ObservationToken orderObservation_;
    fnd::ObservationToken cardApiObservation_;
    fnd::ObservationToken helloObservation_;
};
