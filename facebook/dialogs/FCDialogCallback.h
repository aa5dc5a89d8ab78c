#pragma once

#include "foundation/Date.h"

#include <optional>
#include <string>
#include <string_view>

// Reading the addresses the service's dialogs end on ("fbconnect:..."). Text
// only, no views: the address comes from a page, so every reader here takes
// any text without failing.
namespace FCDialogCallback {

enum class Kind {
    NotCallback,  // any other scheme: a page of the dialog
    Cancel,       // "fbconnect://cancel...", with or without an error code
    Success,      // any other "fbconnect" address
};

Kind classify(std::string_view address);

// The value after `needle` (for example "access_token="), up to the next "&".
// The needle counts at the very start of the address or right after "#",
// "&" or "?", nowhere else. Percent escapes are decoded as UTF-8 and "+" is
// kept ("a+b" is a token, not "a b"); malformed escapes are kept as written.
std::optional<std::string> valueForKey(std::string_view address, std::string_view needle);

// The expiry of a login callback: "expires_in" seconds from `now`. Missing,
// unreadable or 0 is the distant future: the session drops a token without
// an expiry, and the service's own reply means "does not expire" by these.
fnd::Date expirationDate(std::string_view address, fnd::Date now);
// The same for the "expires_in" text itself (none: missing).
fnd::Date expirationDateFromSeconds(const std::optional<std::string>& text, fnd::Date now);

}  // namespace FCDialogCallback
