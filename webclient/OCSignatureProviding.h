#pragma once

#include <string>
#include <string_view>

// An OAuth 1.0 signature method. Providers are stateless: any thread may sign.
class OCSignatureProviding {
public:
    virtual ~OCSignatureProviding() = default;
    // The OAuth signature-method name ("HMAC-SHA1", "PLAINTEXT").
    virtual std::string name() const = 0;
    virtual std::string signClearText(std::string_view text, std::string_view secret) const = 0;
};
