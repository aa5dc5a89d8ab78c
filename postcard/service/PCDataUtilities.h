#pragma once

#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Base64 (RFC 4648) of `length` bytes; with `separateLines`, CR LF after every
// 64 characters when more follow, never at the end.
std::string PCNewBase64Encode(const uint8_t* bytes, size_t length, bool separateLines);

class PCDataUtilities {
public:
    // Base64 in lines of 64 characters.
    static std::string base64EncodedStringFromData(const fnd::Data& data)
    {
        return PCNewBase64Encode(data.data(), data.size(), true);
    }
};

class PCOrderUtilities {
public:
    // Without its dashes, 13 to 19 decimal digits passing the Luhn check.
    static bool isValidCreditCard(std::string_view number);
};
