#pragma once

#include "foundation/Exception.h"

#include <string>
#include <string_view>

// The code of an error from a login that failed or was cancelled.
inline constexpr int64_t FCErrorLoginFailedOrCancelled = 2;

// Keys of a login error's user information, each present only with a value.
// The reason the login failed; also the reason of a refused system-account login.
inline constexpr std::string_view FCErrorLoginFailedReason = "com.vorteska.fcclient:ErrorLoginFailedReason";
// The error code the service sent back with its reason.
inline constexpr std::string_view FCErrorLoginFailedOriginalErrorCode =
    "com.vorteska.fcclient:ErrorLoginFailedOriginalErrorCode";
// The error underneath, as {"domain", "code", "userInfo"}.
inline constexpr std::string_view FCErrorInnerErrorKey = "com.vorteska.fcclient:ErrorInnerErrorKey";

// Reasons of a failed reauthorisation.
inline constexpr std::string_view FCErrorReauthorizeFailedReasonUserCancelled =
    "com.vorteska.fcclient:ErrorReauthorizeFailedReasonUserCancelled";
inline constexpr std::string_view FCErrorReauthorizeFailedReasonWrongUser =
    "com.vorteska.fcclient:ErrorReauthorizeFailedReasonWrongUser";
inline constexpr std::string_view FCErrorReauthorizeFailedReasonSessionClosed =
    "com.vorteska.fcclient:ErrorReauthorizeFailedReasonSessionClosed";
// Reasons of a failed login dialog: the user cancelled it, or it failed
// otherwise (it could not load, or no login path was allowed).
inline constexpr std::string_view FCInlineLoginCancelled = "com.vorteska.fcclient:InlineLoginCancelled";
inline constexpr std::string_view FCErrorLoginNotCancelled = "com.vorteska.fcclient:ErrorLoginNotCancelled";

// What misusing the login session raises: opening a session twice, changing
// it while a change is in flight, asking for publish permissions the wrong
// way, creating one with no application identifier. The client's entry
// points catch it; it never crosses into the application.
class FCInvalidOperationException : public fnd::Exception {
public:
    static constexpr std::string_view kName = "com.vorteska.fcclient:InvalidOperationException";
    explicit FCInvalidOperationException(std::string reason) : fnd::Exception(std::string(kName), std::move(reason)) {}
};
