#pragma once

#include "facebook/session/FCSession.h"

#include "services/ComposeViewController.h"

#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include "foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The share sheet could not be shown; the reason is under FCErrorNativeDialogReasonKey.
inline constexpr int64_t FCErrorNativeDialog = 7;
inline constexpr std::string_view FCErrorNativeDialogReasonKey = "com.vorteska.fcclient:NativeDialogReasonKey";
// The system has no share sheet, or no Facebook account set up.
inline constexpr std::string_view FCErrorNativeDialogNotSupported = "com.vorteska.fcclient:NativeDialogNotSupported";
// The session is open, signed in otherwise than through the system account,
// whose sheet would post as someone else.
inline constexpr std::string_view FCErrorNativeDialogInvalidForSession = "NativeDialogInvalidForSession";
// The system made no sheet.
inline constexpr std::string_view FCErrorNativeDialogCantBeDisplayed = "NativeDialogCantBeDisplayed";

enum FCNativeDialogResult : int {
    FCNativeDialogResultSucceeded = 0,
    FCNativeDialogResultCancelled = 1,
    FCNativeDialogResultError = 2,
};

// The system's own Facebook share sheet, with an initial text, images and
// links. A presenting call answers NO when nothing was shown, its handler
// having been given FCNativeDialogResultError and the error already; YES
// when the sheet is up, the handler then called once when the user ends it.
class FCNativeDialogs {
public:
    using Handler = std::function<void(FCNativeDialogResult result, const std::optional<fnd::Error>& error)>;

    FCNativeDialogs() = delete;

    static bool presentShareDialogModallyFrom(ui::ViewController& presenter, const std::optional<std::string>& text,
                                              gfx::ImageRef image, const std::optional<std::string>& url,
                                              Handler handler);
    static bool presentShareDialogModallyFrom(ui::ViewController& presenter, const std::optional<std::string>& text,
                                              const std::vector<gfx::ImageRef>& images,
                                              const std::vector<std::string>& urls, Handler handler);
    // With no session, the active one counts.
    static bool presentShareDialogModallyFrom(ui::ViewController& presenter, const std::shared_ptr<FCSession>& session,
                                              const std::optional<std::string>& text,
                                              const std::vector<gfx::ImageRef>& images,
                                              const std::vector<std::string>& urls, Handler handler);
    // Whether a sheet could be made for that session; no handler is called.
    static bool canPresentShareDialogWithSession(const std::shared_ptr<FCSession>& session);
    // The sheet, or null after giving the handler (when there is one) the reason.
    static std::shared_ptr<svc::ComposeViewController>
    composeViewControllerWithSession(const std::shared_ptr<FCSession>& session, const Handler& handler);
    static fnd::Error createError(std::string_view reason);
};
