#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace webclient {

// Strict UTF-8 (RFC 3629): rejects overlong forms, lone continuation bytes,
// UTF-16 surrogates encoded as UTF-8, code points above U+10FFFF and
// sequences cut short. Bytes from the network pass through here before they
// become strings.
bool isValidUTF8(const uint8_t* bytes, size_t length);
inline bool isValidUTF8(std::string_view text)
{
    return isValidUTF8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace webclient
