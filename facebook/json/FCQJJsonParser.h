#pragma once

#include "facebook/json/FCQJJsonBase.h"

#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

// The Facebook client's JSON parser: UTF-8 text in, an fnd::Value out, or
// nothing with the reasons in the error trace. A number without fraction or
// exponent that fits in 64 bits is an integer (from 2^63 to 2^64 - 1 of the
// unsigned kind), any other number a real.
// One instance per caller and thread.
class FCQJJsonParser : public FCQJJsonBase {
public:
    // A dictionary or an array; any other valid value fails with code 4.
    // No text at all (nullopt) is the platform's nil input (code 12).
    std::optional<fnd::Value> objectWithString(std::optional<std::string_view> text);
    // One value of any kind.
    std::optional<fnd::Value> fragmentWithString(std::optional<std::string_view> text);

private:
    bool atEnd() const { return cursor_ == end_; }
    void skipWhitespace();
    bool scanValue(fnd::Value& out);
    bool scanLiteral(std::string_view rest, fnd::Value value, const char* message, fnd::Value& out);
    bool scanArray(fnd::Value& out);
    bool scanObject(fnd::Value& out);
    bool scanString(std::string& out);
    bool scanEscape(std::string& out);
    bool scanUnicodeEscape(std::string& out);
    bool scanHexQuad(uint32_t& out);
    bool scanNumber(fnd::Value& out);
    bool skipDigits();

    const char* cursor_ = nullptr;
    const char* end_ = nullptr;
};
