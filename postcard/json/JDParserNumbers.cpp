// Numbers of the parser: the JSON grammar, then a conversion by kind (a minus
// sign: signed 64-bit; none: unsigned 64-bit; a fraction, an exponent or
// "-0": double), always in base 10 and without the process locale.
#include "postcard/json/JDParser.h"

#include <algorithm>
#include <charconv>

namespace {

bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// Whether an out-of-range real is too small rather than too large: the
// decimal exponent of its first significant digit is negative. Worked out
// from the text, since the conversion gives no value for either.
bool underflows(std::string_view text)
{
    const size_t signLength = text.starts_with('-') ? 1 : 0;
    const size_t exponentAt = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(signLength, exponentAt - signLength);
    const size_t point = mantissa.find('.');
    const int64_t integerDigits = static_cast<int64_t>(point == std::string_view::npos ? mantissa.size() : point);
    int64_t leadingZeros = 0;
    for (char c : mantissa) {
        if (c == '.')
            continue;
        if (c != '0')
            break;
        ++leadingZeros;
    }
    int64_t written = 0;
    if (exponentAt < text.size()) {
        std::string_view digits = text.substr(exponentAt + 1);
        const bool negative = digits.starts_with('-');
        if (negative || digits.starts_with('+'))
            digits.remove_prefix(1);
        // Saturates: any exponent past a billion is out of range either way.
        for (size_t i = 0; i < digits.size() && written < 1'000'000'000; ++i)
            written = written * 10 + (digits[i] - '0');
        if (negative)
            written = -written;
    }
    return integerDigits - 1 - leadingZeros + written < 0;
}

}  // namespace

bool JDParser::scanDigits(size_t& at)
{
    while (at < input_.size() && isDigit(byteAt(at)))
        ++at;
    return at < input_.size();
}

bool JDParser::readNumber(Token& token)
{
    token.type = TokenType::Number;
    size_t at = pos_;
    if (byteAt(at) == '-')
        ++at;
    bool isReal = false;
    const auto requireDigit = [&]() {
        if (at >= input_.size()) {
            pos_ = at;
            return failAtEnd();
        }
        if (!isDigit(byteAt(at)))
            return fail("Invalid number.", at);
        return true;
    };
    const auto scanToEnd = [&]() {
        if (scanDigits(at))
            return true;
        // A number must not end the input: no document ends with one.
        pos_ = at;
        return failAtEnd();
    };
    if (!requireDigit())
        return false;
    // A digit right after a leading zero starts the next token.
    if (byteAt(at) == '0') {
        ++at;
        if (at >= input_.size()) {
            pos_ = at;
            return failAtEnd();
        }
    } else if (!scanToEnd()) {
        return false;
    }
    if (byteAt(at) == '.') {
        ++at;
        isReal = true;
        if (!requireDigit() || !scanToEnd())
            return false;
    }
    if (byteAt(at) == 'e' || byteAt(at) == 'E') {
        ++at;
        isReal = true;
        if (at < input_.size() && (byteAt(at) == '+' || byteAt(at) == '-'))
            ++at;
        if (!requireDigit() || !scanToEnd())
            return false;
    }
    token.start = pos_;
    pos_ = at;
    return convertNumber(token, isReal || input_.substr(token.start, at - token.start) == "-0");
}

bool JDParser::convertNumber(Token& token, bool isReal)
{
    const std::string_view text = input_.substr(token.start, pos_ - token.start);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const std::string quoted = "The value '" + std::string(text) + "' ";
    if (isReal) {
        double value = 0;
        if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
            const char* reason = underflows(text) ? "underflow" : "overflow";
            return fail(quoted + "could not be represented as a 'double' due to " + reason + ".", token.start);
        }
        token.number = fnd::Value(value);
    } else if (text.starts_with('-')) {
        int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range)
            return fail(quoted + "exceeded the minimum value that could be represented: -9223372036854775808.",
                        token.start);
        token.number = fnd::Value(value);
    } else {
        uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range)
            return fail(quoted + "exceeded the maximum value that could be represented: 18446744073709551615.",
                        token.start);
        token.number = fnd::Value(static_cast<unsigned long long>(value));
    }
    return true;
}
