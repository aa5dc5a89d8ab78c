#pragma once

#include <string_view>

namespace svc {

// Failures of composing and sending mail.
inline constexpr std::string_view kMailErrorDomain = "KestrovaMailErrorDomain";
enum MailErrorCode : int {
    MailErrorBadAddress = 1,     // a field does not hold the addresses it must
    MailErrorNotConfigured = 2,  // the settings name no mail server or sender
    MailErrorSendFailed = 3,     // the server refused the message or could not be reached
};
// The user info keys of a failed send: libcurl's result code and the server's
// last reply code (0 when it never answered).
inline constexpr std::string_view kMailCurlCodeKey = "CurlCode";
inline constexpr std::string_view kMailResponseCodeKey = "SMTPResponseCode";

}  // namespace svc
