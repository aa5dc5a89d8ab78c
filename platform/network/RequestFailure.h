#pragma once

#include "foundation/Error.h"
#include "foundation/URL.h"

#include <string>
#include <string_view>

namespace net {

// The one way the web services' clients log a request that failed: which
// service, the host (with its port when the URL names one), the request's
// path with nothing secret in it, and what ended the request, on one line:
//
//   Facebook request failed: graph.fb.test:4443 /me: HTTP status 500
//   Postcard request failed: 127.0.0.1:8443 /postcard: The network connection
//       was lost. (NSURLErrorDomain -1005; kCFErrorDomainCFNetwork -1005)
//
// A client logs each failed request once, where it decides the request
// failed.

// The path and those query parameters whose names carry no credential: a
// parameter named like a token, key, secret, signature, password, verifier,
// session or code is left out whole, value and name.
std::string loggablePath(const fnd::URL& url);

// A network error: its description, domain and code, and the stream's
// error beneath a URL loading error.
std::string requestFailureCause(const fnd::Error& error);
// A reply whose status ended the request.
std::string requestFailureCause(int httpStatus);

// Whether a request that ended with this error may have reached the server
// (its answer lost): false only for the failures before anything was sent
// (no address, no connection, no trusted TLS peer, an unusable URL, the
// caller's own cancel). A request that may have been acted on, an order,
// is then not simply sent again.
bool requestMayHaveReachedServer(const fnd::Error& error);

// "<service> request failed: <host> <path>: <cause>", to the log.
void logRequestFailure(std::string_view service, const fnd::URL& url, std::string_view cause);
// The same for a request whose URL is only text (a URL that does not parse
// is logged as "an unusable address", never as written).
void logRequestFailure(std::string_view service, std::string_view url, std::string_view cause);

}  // namespace net
