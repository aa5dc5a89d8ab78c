#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Base64 as the promotion client reads its service's fields.
class PMDataUtils {
public:
    // Standard Base64, padded, on one line; "" for no bytes.
    static std::string base64Encoding(const fnd::Data& data);
    // The bytes of a Base64 text. White space and "=" are skipped wherever
    // they stand; any other character outside the alphabet, or a last group
    // of a single character, gives nothing. "" gives no bytes.
    static std::optional<fnd::Data> dataWithBase64EncodedString(std::string_view text);
};

class PMArrayUtils {
public:
    static fnd::Value::Array reverseArray(const fnd::Value::Array& array)
    {
        return fnd::Value::Array(array.rbegin(), array.rend());
    }
};
