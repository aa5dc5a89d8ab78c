#pragma once

#include "webclient/OCSignatureProviding.h"

// The "HMAC-SHA1" method: Base64 of HMAC-SHA1 with the secret as key and the
// text as message; always 28 characters.
class OCHMAC_SHA1SignatureProvider : public OCSignatureProviding {
public:
    std::string name() const override;
    std::string signClearText(std::string_view text, std::string_view secret) const override;
};
