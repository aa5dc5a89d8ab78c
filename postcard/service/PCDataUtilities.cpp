#include "postcard/service/PCDataUtilities.h"

#include "foundation/Base64.h"

#include <algorithm>

std::string PCNewBase64Encode(const uint8_t* bytes, size_t length, bool separateLines)
{
    constexpr size_t kLineLength = 64;
    const std::string encoded = fnd::Base64::encode(std::span<const uint8_t>(bytes, length));
    if (!separateLines)
        return encoded;
    std::string out;
    out.reserve(encoded.size() + encoded.size() / kLineLength * 2);
    for (size_t at = 0; at < encoded.size(); at += kLineLength) {
        if (at > 0)
            out += "\r\n";
        out.append(encoded, at, kLineLength);
    }
    return out;
}

bool PCOrderUtilities::isValidCreditCard(std::string_view number)
{
    std::string digits;
    std::copy_if(number.begin(), number.end(), std::back_inserter(digits), [](char c) { return c != '-'; });
    if (digits.size() < 13 || digits.size() > 19 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int digit = *it - '0';
        if (doubled && (digit *= 2) > 9)
            digit -= 9;
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}
