#pragma once

#include <map>
#include <optional>
#include <string>

namespace net {

// The "Digest" Authorization value (RFC 7616) for one request, from the
// challenge's parameters (names lower-cased): MD5 or SHA-256 (with or
// without "-sess"), qop "auth" when offered, else the RFC 2069 form
// without qop. Nothing when the algorithm or the qop is not one of those.
struct DigestRequest {
    std::string username;
    std::string password;
    std::string method;
    std::string uri;      // the request target, as sent
    std::string cnonce;   // the client nonce (random per request)
    unsigned nonceCount;  // how many times this nonce has been used, this one included
};

std::optional<std::string> digestAuthorization(const std::map<std::string, std::string>& challenge,
                                               const DigestRequest& request);

// The hex response value alone, the part a server checks.
std::optional<std::string> digestResponse(const std::map<std::string, std::string>& challenge,
                                          const DigestRequest& request);

}  // namespace net
