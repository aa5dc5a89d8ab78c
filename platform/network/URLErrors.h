#pragma once

#include "foundation/Error.h"
#include "foundation/URL.h"

#include <cstdint>
#include <string>

namespace net {

// How URL loading fails: the platform's domain and numbers, which callers
// compare (−999 for their own cancel, −1001 for a time-out, ...).
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kURLErrorFailingURLStringKey = "NSErrorFailingURLStringKey";
// The stream's own error, kept beside the URL error: "<domain> <code>".
inline constexpr const char* kURLErrorUnderlyingErrorKey = "NSUnderlyingError";

inline constexpr int64_t kURLErrorCancelled = -999;
inline constexpr int64_t kURLErrorBadURL = -1000;
inline constexpr int64_t kURLErrorTimedOut = -1001;
inline constexpr int64_t kURLErrorUnsupportedURL = -1002;
inline constexpr int64_t kURLErrorCannotFindHost = -1003;
inline constexpr int64_t kURLErrorCannotConnectToHost = -1004;
inline constexpr int64_t kURLErrorNetworkConnectionLost = -1005;
inline constexpr int64_t kURLErrorHTTPTooManyRedirects = -1007;
// The server answered, with an error status instead of what was asked for.
inline constexpr int64_t kURLErrorBadServerResponse = -1011;
inline constexpr int64_t kURLErrorCannotDecodeContentData = -1015;
inline constexpr int64_t kURLErrorCannotParseResponse = -1017;
inline constexpr int64_t kURLErrorRequestBodyStreamExhausted = -1021;
// A body larger than its reader takes (a reply that would fill memory).
inline constexpr int64_t kURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr int64_t kURLErrorSecureConnectionFailed = -1200;
inline constexpr int64_t kURLErrorServerCertificateUntrusted = -1202;

fnd::Error urlError(int64_t code, const std::string& description, const std::optional<fnd::URL>& url);
// A stream's failure (CFNetwork, POSIX, OSStatus or Kestrova network domain)
// as the URL error a caller of the loader sees.
fnd::Error urlErrorForStreamError(const fnd::Error& streamError, const std::optional<fnd::URL>& url);

}  // namespace net
