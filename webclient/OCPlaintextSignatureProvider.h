#pragma once

#include "webclient/OCSignatureProviding.h"

// The "PLAINTEXT" method: the signature is the secret itself.
class OCPlaintextSignatureProvider : public OCSignatureProviding {
public:
    std::string name() const override;
    std::string signClearText(std::string_view text, std::string_view secret) const override;
};
