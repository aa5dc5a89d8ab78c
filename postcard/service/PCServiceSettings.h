#pragma once

#include "foundation/Error.h"

#include <optional>
#include <string>
#include <string_view>

// Where the postcard service is and how long a silent transfer may last,
// from settings.conf.
inline constexpr std::string_view kPostcardAPIHostSetting = "postcard_api_host";
inline constexpr std::string_view kPostcardRequestTimeoutSetting = "postcard_request_timeout";
inline constexpr double kDefaultPostcardRequestTimeout = 60;
// The key the first hello's token is made with: a secret, never logged.
inline constexpr std::string_view kPostcardHelloKeySetting = "postcard_hello_key";
// Where usage events go: "http(s)://host[:port][/path]"; a value of another
// form is refused, never mended, as every service address is.
inline constexpr std::string_view kPostcardAnalyticsURLSetting = "postcard_analytics_url";

// "host[:port]", reached as "https://" + host + path; nothing when unset.
std::optional<std::string> postcardAPIHost();
// Seconds of inactivity after which a request fails.
double postcardRequestTimeout();
// The hello key; nothing when unset.
std::optional<std::string> postcardHelloKey();
// The analytics endpoint's base URL without a trailing "/", "" when unset; an
// error naming the key and the file when the value is no http(s) URL.
fnd::Result<std::string> postcardAnalyticsURL();
