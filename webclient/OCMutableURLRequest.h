#pragma once

#include "webclient/OCConsumer.h"
#include "webclient/OCSignatureProviding.h"
#include "webclient/OCToken.h"

#include "network/URLRequest.h"

#include "foundation/URL.h"

#include <memory>
#include <optional>
#include <string>

// A request that signs itself by OAuth 1.0 and carries the signature in its
// "Authorization" header. The caller sets method and parameters (see
// OCParameterAdditions.h), calls prepare() and sends it. Nonce and
// timestamp are fixed when the request is made, so one request is sent once.
class OCMutableURLRequest : public net::URLRequest {
public:
    static constexpr double kTimeoutInterval = 10.0;

    // No token is an empty token, no realm the empty realm, no provider
    // HMAC-SHA1. Timestamp and nonce are made now.
    OCMutableURLRequest(fnd::URL url, OCConsumer consumer, std::optional<OCToken> token = std::nullopt,
                        std::string realm = {}, std::shared_ptr<OCSignatureProviding> signatureProvider = nullptr);
    // The same with the given nonce and timestamp.
    OCMutableURLRequest(fnd::URL url, OCConsumer consumer, std::optional<OCToken> token, std::string realm,
                        std::shared_ptr<OCSignatureProviding> signatureProvider, std::string nonce,
                        std::string timestamp);

    const OCConsumer& consumer() const { return consumer_; }
    const OCToken& token() const { return token_; }
    const std::string& realm() const { return realm_; }
    // The result of the last prepare().
    const std::string& signature() const { return signature_; }
    const std::string& nonce() const { return nonce_; }
    const std::string& timestamp() const { return timestamp_; }

    // Signs the request as it stands and sets its "Authorization" header;
    // again after a change of the parameters.
    void prepare();
    // The OAuth signature base string: method, URL without query, and the
    // sorted protocol and request parameters (a multipart body's are not).
    std::string _signatureBaseString() const;
    // The order of "name=value" pairs: by name, then by value, by byte.
    static bool normalize(const std::string& pair1, const std::string& pair2);

private:
    static std::string _generateTimestamp();
    static std::string _generateNonce();

    OCConsumer consumer_;
    OCToken token_;
    std::string realm_;
    std::string signature_;
    std::shared_ptr<OCSignatureProviding> signatureProvider_;
    std::string nonce_;
    std::string timestamp_;
};
