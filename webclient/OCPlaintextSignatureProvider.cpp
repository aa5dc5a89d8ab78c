#include "webclient/OCPlaintextSignatureProvider.h"

std::string OCPlaintextSignatureProvider::name() const { return "PLAINTEXT"; }

std::string OCPlaintextSignatureProvider::signClearText(std::string_view, std::string_view secret) const
{
    return std::string(secret);
}
