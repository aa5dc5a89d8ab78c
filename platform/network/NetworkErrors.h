#pragma once

#include "foundation/Error.h"
#include "foundation/POSIXError.h"

#include <cstdint>
#include <string>

namespace net {

// The error domains and codes a stream reports. The HTTP engine above compares
// them to decide on a retry or on its TLS message, so they are the platform's
// published numbers, not Linux's.
inline constexpr const char* kCFNetworkErrorDomain = "kCFErrorDomainCFNetwork";
inline constexpr const char* kOSStatusErrorDomain = "NSOSStatusErrorDomain";
inline constexpr const char* kPOSIXErrorDomain = fnd::kPOSIXErrorDomain;
// Failures that have no platform number: a request that cannot be built, a
// proxy or PAC script that cannot be used.
inline constexpr const char* kKestrovaNetworkErrorDomain = "KestrovaNetworkErrorDomain";

// CFNetwork domain.
inline constexpr int64_t kCFErrorCannotFindHost = -1003;         // the resolver found no address
inline constexpr int64_t kCFErrorNetworkConnectionLost = -1005;  // closed or reset before the response ended
inline constexpr int64_t kCFErrorCannotParseResponse = -1017;    // malformed or oversized response
inline constexpr int64_t kCFErrorTooManyRedirects = -1007;

// POSIX domain, in the platform's numbering for the codes the engine compares.
inline constexpr int64_t kPOSIXBrokenPipe = 32;
inline constexpr int64_t kPOSIXNotConnected = 57;
inline constexpr int64_t kPOSIXConnectionRefused = 61;
inline constexpr int64_t kPOSIXTimedOut = 60;

// OSStatus domain: TLS.
inline constexpr int64_t kTLSErrorGeneric = -9800;         // any other TLS failure
inline constexpr int64_t kTLSErrorClosedAbort = -9806;     // the peer went away during the handshake
inline constexpr int64_t kTLSErrorBadCertificate = -9807;  // host mismatch or another chain failure
inline constexpr int64_t kTLSErrorUnknownRoot = -9813;     // unknown or self-signed root
inline constexpr int64_t kTLSErrorCertificateExpired = -9814;
inline constexpr int64_t kTLSErrorCertificateNotYetValid = -9815;

// Kestrova network domain.
inline constexpr int64_t kErrorUnsupportedURL = 1;
inline constexpr int64_t kErrorProxyUnusable = 2;
inline constexpr int64_t kErrorPACScript = 3;
inline constexpr int64_t kErrorRedirectBodyNotResendable = 4;  // 307/308 with a streamed body
inline constexpr int64_t kErrorUnsupportedAuthenticationScheme = 5;

// Credentials a server or proxy turned down, as the platform's HTTP stream
// domain reports them.
inline constexpr const char* kHTTPStreamErrorDomain = "kCFStreamErrorDomainHTTP";
inline constexpr int64_t kHTTPErrorBadUsername = -1001;
inline constexpr int64_t kHTTPErrorBadPassword = -1002;

// A socket error as the platform numbers it: a reset is a lost connection,
// the codes the engine compares get the platform's values, others keep the
// Linux number.
fnd::Error socketError(int errnoValue, const std::string& what);
fnd::Error connectionLost(const std::string& what);

}  // namespace net
