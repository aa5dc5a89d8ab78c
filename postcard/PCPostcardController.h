#pragma once

#include "uikit/NavigationController.h"

#include "graphics/Image.h"

#include "foundation/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PCPostcardController;

// How the postcard client reports back to its host. Each message comes at
// most once per controller; a failed start is the only message the host can
// get without anything having been shown.
class PCPostcardControllerDelegate {
public:
    virtual ~PCPostcardControllerDelegate() = default;
    // The order went through.
    virtual void postcardControllerDidFinish(PCPostcardController& controller) = 0;
    // The user left the postcard screens.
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
inline constexpr int64_t kPCErrorUnsupportedProduct = 102;
inline constexpr int64_t kPCErrorEmptyApplicationKey = 200;
inline constexpr int64_t kPCErrorMalformedApplicationKey = 201;
// The service's application keys: 40 upper-case letters or digits.
inline constexpr size_t kPCApplicationKeyLength = 40;

inline constexpr std::string_view kPCPostcardsUnavailableMessage = "Postcards are not available in this version.";

// The postcard client's entry: the host makes it with the image, the product
// and the service's key, and presents it. This version checks what it is given
// and, when that is acceptable, shows a single screen saying postcards are not
// available, whose Cancel tells the delegate.
class PCPostcardController : public ui::NavigationController {
public:
    // Null, after telling the delegate why, when the images, the product or
    // the key are not acceptable.
    static std::shared_ptr<PCPostcardController> initWithImages(std::vector<gfx::ImageRef> images, int product,
                                                                std::string applicationKey,
                                                                std::weak_ptr<PCPostcardControllerDelegate> delegate);

    std::shared_ptr<PCPostcardControllerDelegate> postcardDelegate() const { return postcardDelegate_.lock(); }
    void setPostcardDelegate(std::weak_ptr<PCPostcardControllerDelegate> delegate)
    {
        postcardDelegate_ = std::move(delegate);
    }
    const std::vector<gfx::ImageRef>& images() const { return images_; }
    int product() const { return product_; }
    const std::string& applicationKey() const { return applicationKey_; }

    // Public for std::make_shared; use initWithImages.
    PCPostcardController(std::vector<gfx::ImageRef> images, int product, std::string applicationKey,
                         std::weak_ptr<PCPostcardControllerDelegate> delegate);

private:
    // The first failed rule, if any.
    std::optional<fnd::Error> validationError() const;
    void cancelButtonTouched();

    std::weak_ptr<PCPostcardControllerDelegate> postcardDelegate_;
    std::vector<gfx::ImageRef> images_;
    int product_;
    std::string applicationKey_;
};
