#pragma once

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The signed-in Facebook user, kept in the user defaults; the options
// screen's reset removes them.
inline constexpr std::string_view kFacebookUserNameKey = "Facebook_user_name";
inline constexpr std::string_view kFacebookUserUIDKey = "Facebook_user_uid";

inline constexpr std::string_view kHandleOpenUrlNotification = "HandleOpenUrlNotification";
inline constexpr std::string_view kHandleOpenUrlKey = "HandleOpenUrlKey";
// Whether the Facebook consent alert is due: absent or YES asks (again).
inline constexpr std::string_view kShowVorteskaAlert = "kShowVorteskaAlert";
inline constexpr std::string_view kVTShareManagerDenyFBAuthorizationNotification =
    "kVTShareManagerDenyFBAuthorizationNotification";

// Sends the edited image (and texts) to every destination. One per process;
// every operation runs on the main thread and reports through its block.
class VTShareManager : public std::enable_shared_from_this<VTShareManager> {
public:
    // Called with the manager and whether the operation succeeded.
    using CompletionBlock = std::function<void(VTShareManager& manager, bool success)>;

    static std::shared_ptr<VTShareManager> defaultManager();

    // Posts "HandleOpenUrlNotification" (no object) with the URL under
    // "HandleOpenUrlKey", for the web sign-ins waiting for their callback.
    void postNotificationForUrl(const std::string& url);

    // The metadata written into every JPEG made from now on (a copy is
    // kept); null for none.
    void setMetadataForCurrentImage(const fnd::Value& metadata) { metadataForCurrentImage_ = metadata; }
    const fnd::Value& metadataForCurrentImage() const { return metadataForCurrentImage_; }

    // Whether the Facebook consent alert is due (no system Facebook account
    // exists here, so only the stored answer counts).
    bool shouldShowVorteskaFacebokAlert() const;
    // The consent alert: Ok stores NO and runs the block; Deny stores YES,
    // posts the deny notification and runs nothing.
    void showVorteskaFacebookAlertWithCompletionBlock(std::function<void()> block);

    // Writes the image into the Documents folder as "IMG_<yymmdd>_<n>.jpg"
    // (n the first free number from 1) in the background, with the kept
    // metadata, else as JPEG of quality 0.95; tells the user how it went and
    // calls the block, on the background queue, with the result.
    void saveImageToDocuments(gfx::ImageRef image, CompletionBlock block);

    static constexpr const char* kProductName = "Lumetra";

private:
    fnd::Value metadataForCurrentImage_;
};
