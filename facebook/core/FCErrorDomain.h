#pragma once

#include <cstdint>
#include <string_view>

// The domain of every error the Facebook client reports itself (login,
// transfers, the share sheet); its JSON codec keeps a domain of its own.
inline constexpr std::string_view FacebookSDKDomain = "com.vorteska.fcclient";

// A transfer its owner cancelled before it ended.
inline constexpr int64_t FCErrorOperationCancelled = 1;

// The request connection's errors.
// A reply carried the service's own error keys ("error", "error_code",
// "error_msg", "error_reason").
inline constexpr int64_t FCErrorRequestConnectionApi = 3;
// A reply that does not have the expected shape (a batch reply that is not
// an array, a wrong number of results, an element without a body).
inline constexpr int64_t FCErrorProtocolMismatch = 4;
// The transfer failed, or the status was outside 200 to 299.
inline constexpr int64_t FCErrorHTTPError = 5;
// The reply is an image or other binary data, which a request cannot read.
inline constexpr int64_t FCErrorNonTextMimeTypeReturned = 6;
// The connection's HTTP request could not be built: it holds no request, or
// it is a batch without an application identifier. Nothing was sent.
inline constexpr int64_t FCErrorRequestNotBuilt = 7;

// User information keys of those errors: the status (always), the parsed
// reply (when there is one) and, under FCErrorInnerErrorKey, the error
// underneath as {"domain", "code", "userInfo"}.
inline constexpr std::string_view FCErrorHTTPStatusCodeKey = "com.vorteska.fcclient:HTTPStatusCode";
inline constexpr std::string_view FCErrorParsedJSONResponseKey = "com.vorteska.fcclient:ParsedJSONResponseKey";
