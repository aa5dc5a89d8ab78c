#pragma once

#include "network/HTTPMessage.h"

#include "foundation/URL.h"

#include <optional>

namespace net {

// The rules every HTTP client of the platform follows a redirect by.

bool isRedirectStatus(int status);  // 301, 302, 303, 307, 308

// Where a redirect response to `from` leads: its Location resolved against
// `from`, if the status is a redirect and the target is http or https with a
// host. A file: or ftp: target would let a server reach outside the web: that
// response is then simply the answer.
std::optional<fnd::URL> redirectTarget(const HTTPMessage& response, const fnd::URL& from);

// What a redirect with `status` does to the request it repeats.
struct RedirectChange {
    bool becomesGET = false;    // 303 (but HEAD), or 301/302 of a POST: no body, no Content-Type
    bool leavesOrigin = false;  // scheme, host or port differ: no Authorization, no Cookie
};
RedirectChange redirectChange(int status, const std::string& method, const fnd::URL& from, const fnd::URL& to);

// Applies the change to the header fields and method of a request going to
// `to` (the body is the caller's to drop when the change says so).
void applyRedirectChange(const RedirectChange& change, std::string& method, HTTPHeaderFields& fields);

}  // namespace net
