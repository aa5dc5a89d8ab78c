#pragma once

#include "network/HTTPMessage.h"

#include <string>

namespace net {

// How a request's body is framed on the wire.
enum class BodyFraming { None, Length, Chunked };

// The request line and header block of `request`, ending with the empty
// line. `target` is the origin form ("/path?q") or, to an HTTP proxy, the
// absolute URL. Only Host and the framing field are added; fields the caller
// set are sent as they are, except `omitField` (Proxy-Authorization, which
// must not travel past a tunnelling proxy).
std::string requestHead(const HTTPMessage& request, const std::string& target, BodyFraming framing, uint64_t bodyLength,
                        std::string_view omitField = {});

// "host:port" with brackets for IPv6, the port left out when it is the scheme's default.
std::string hostField(const fnd::URL& url);

}  // namespace net
