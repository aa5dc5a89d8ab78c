#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the postcard service is and how long a silent transfer may last,
// from settings.conf.
inline constexpr std::string_view kPostcardAPIHostSetting = "postcard_api_host";
inline constexpr std::string_view kPostcardRequestTimeoutSetting = "postcard_request_timeout";
inline constexpr double kDefaultPostcardRequestTimeout = 60;

// "host[:port]", reached as "https://" + host + path; nothing when unset.
std::optional<std::string> postcardAPIHost();
// Seconds of inactivity after which a request fails.
double postcardRequestTimeout();
