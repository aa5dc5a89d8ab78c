#pragma once

#include "network/HTTPCredentials.h"
#include "network/HTTPMessage.h"

#include "foundation/Error.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace net {

// The challenge of a 401 (WWW-Authenticate) or a 407 (Proxy-Authenticate)
// response: of the challenges offered, the strongest scheme this platform
// answers (NTLM, then Digest, then Basic), with its realm and parameters.
// When none of the offered schemes is one of those, the object is made but
// invalid ("unsupported"), so that the caller can tell "a challenge we cannot
// answer" from "no challenge at all".
class HTTPAuthentication {
public:
    static constexpr const char* kSchemeBasic = "Basic";
    static constexpr const char* kSchemeDigest = "Digest";
    static constexpr const char* kSchemeNTLM = "NTLM";

    // Nothing for a response that is not 401 or 407, or carries no challenge.
    static std::optional<HTTPAuthentication> fromResponse(const HTTPMessage& response);

    // The challenges of header values, in order ("Digest realm=\"a\",
    // nonce=\"n\", Basic realm=\"b\"" is two).
    struct Challenge {
        std::string scheme;                         // as written
        std::map<std::string, std::string> params;  // names lower-cased, values unquoted
        std::string token68;                        // "Negotiate abc==" style data
    };
    static std::vector<Challenge> parseChallenges(const std::vector<std::string>& headerValues);

    bool isProxy() const { return proxy_; }
    // The canonical name of a supported scheme, or the unsupported one as written.
    const std::string& scheme() const { return challenge_.scheme; }
    const std::optional<std::string>& realm() const { return realm_; }
    const std::map<std::string, std::string>& parameters() const { return challenge_.params; }
    bool requiresAccountDomain() const;
    bool requiresUsernameAndPassword() const;
    bool isValid() const { return !invalidReason_; }
    // Why not, when not (kKestrovaNetworkErrorDomain).
    const std::optional<fnd::Error>& invalidReason() const { return invalidReason_; }

    // Writes the Authorization (or Proxy-Authorization) field that answers
    // this challenge with `credentials` into `request`; false when the
    // scheme cannot be answered (invalid, or a Digest variant we lack).
    bool applyCredentials(const HTTPCredentials& credentials, HTTPMessage& request);
    // Judges the answer to a request that carried these credentials: the
    // same scheme challenging again means they were turned down (invalid,
    // bad password), except a Digest challenge marked stale, which only
    // renews the nonce. A response that is not a challenge changes nothing.
    void readResponse(const HTTPMessage& response);

private:
    HTTPAuthentication(bool proxy, Challenge challenge, std::optional<fnd::Error> invalidReason);

    bool proxy_;
    Challenge challenge_;
    std::optional<std::string> realm_;
    std::optional<fnd::Error> invalidReason_;
    std::optional<std::string> ntlmAnswer(const HTTPCredentials& credentials);

    unsigned nonceCount_ = 0;  // Digest requests made with the current nonce
    bool credentialsSent_ = false;
    // NTLM: the server's challenge message, once read; whether the
    // authenticate message (the last leg) went out.
    std::optional<std::vector<uint8_t>> ntlmChallenge_;
    bool ntlmAuthenticateSent_ = false;
};

}  // namespace net
