#include "webclient/OCHMAC_SHA1SignatureProvider.h"

#include "webclient/Base64Transcoder.h"
#include "webclient/HMAC.h"

#include <cstdint>

std::string OCHMAC_SHA1SignatureProvider::name() const { return "HMAC-SHA1"; }

std::string OCHMAC_SHA1SignatureProvider::signClearText(std::string_view text, std::string_view secret) const
{
    uint8_t digest[20];
    hmac_sha1(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
              reinterpret_cast<const uint8_t*>(secret.data()), secret.size(), digest);
    // 20 bytes always encode to 28 characters, well short of a line break.
    char encoded[32];
    size_t size = sizeof encoded;
    Base64EncodeData(digest, sizeof digest, encoded, &size);
    return std::string(encoded, size);
}
