#pragma once

#include "foundation/Date.h"

#include <optional>
#include <string_view>

namespace net {

// The date of a cookie's Expires attribute, read the lenient way servers
// need (RFC 6265 section 5.1.1): the time, day, month and year are picked out
// of the tokens in any order and format. Nothing when one is missing or out
// of range.
std::optional<fnd::Date> parseCookieDate(std::string_view text);

}  // namespace net
