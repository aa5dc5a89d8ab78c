#include "facebook/json/FCQJJsonParser.h"

#include "facebook/json/FCQJJsonErrors.h"

#include "foundation/HexDigit.h"
#include "foundation/StringFormat.h"
#include "foundation/Utf16.h"

#include <charconv>

namespace {

namespace Code = FCQJJsonErrorCode;

bool isJsonWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A byte that ends a run of plain string characters.
bool endsPlainRun(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

// The messages show a byte as C's "%x" shows a char: sign-extended.
unsigned signedByte(char c) { return static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c))); }

}  // namespace

std::optional<fnd::Value> FCQJJsonParser::objectWithString(std::optional<std::string_view> text)
{
    std::optional<fnd::Value> value = fragmentWithString(text);
    if (value && !value->isDictionary() && !value->isArray()) {
        addErrorWithCode(Code::NotContainer, "Valid fragment, but not JSON");
        return std::nullopt;
    }
    return value;
}

std::optional<fnd::Value> FCQJJsonParser::fragmentWithString(std::optional<std::string_view> text)
{
    beginOperation();
    if (!text) {
        addErrorWithCode(Code::NilInput, "Input was 'nil'");
        return std::nullopt;
    }
    cursor_ = text->data();
    end_ = cursor_ + text->size();
    fnd::Value value;
    if (!scanValue(value))
        return std::nullopt;
    skipWhitespace();
    if (!atEnd()) {
        addErrorWithCode(Code::GarbageAfterValue, "Garbage after JSON");
        return std::nullopt;
    }
    return value;
}

void FCQJJsonParser::skipWhitespace()
{
    while (!atEnd() && isJsonWhitespace(*cursor_))
        ++cursor_;
}

bool FCQJJsonParser::scanValue(fnd::Value& out)
{
    skipWhitespace();
    if (atEnd()) {
        addErrorWithCode(Code::EndOfInput, "Unexpected end of string");
        return false;
    }
    switch (*cursor_) {
    case '"': {
        ++cursor_;
        std::string text;
        if (!scanString(text))
            return false;
        out = fnd::Value(std::move(text));
        return true;
    }
    case '[': ++cursor_; return scanArray(out);
    case '{': ++cursor_; return scanObject(out);
    case 't': return scanLiteral("true", true, "Expected 'true'", out);
    case 'f': return scanLiteral("false", false, "Expected 'false'", out);
    case 'n': return scanLiteral("null", nullptr, "Expected 'null'", out);
    case '+': addErrorWithCode(Code::BadNumber, "Leading + disallowed in number"); return false;
    default:
        if (*cursor_ == '-' || isDigit(*cursor_))
            return scanNumber(out);
        addErrorWithCode(Code::Syntax, "Unrecognised leading character");
        return false;
    }
}

bool FCQJJsonParser::scanLiteral(std::string_view word, fnd::Value value, const char* message, fnd::Value& out)
{
    if (std::string_view(cursor_, static_cast<size_t>(end_ - cursor_)).substr(0, word.size()) != word) {
        addErrorWithCode(Code::Syntax, message);
        return false;
    }
    cursor_ += word.size();
    out = std::move(value);
    return true;
}

bool FCQJJsonParser::scanArray(fnd::Value& out)
{
    if (!enterContainer())
        return false;
    fnd::Value::Array elements;
    elements.reserve(8);
    for (;;) {
        if (atEnd()) {
            addErrorWithCode(Code::EndOfInput, "End of input while parsing array");
            return false;
        }
        skipWhitespace();
        if (!atEnd() && *cursor_ == ']')
            break;
        fnd::Value element;
        if (!scanValue(element)) {
            addErrorWithCode(Code::Syntax, "Expected value while parsing array");
            return false;
        }
        elements.push_back(std::move(element));
        skipWhitespace();
        // Elements separated by white space alone are accepted, as they
        // always were by this parser.
        if (!atEnd() && *cursor_ == ',') {
            ++cursor_;
            skipWhitespace();
            if (!atEnd() && *cursor_ == ']') {
                addErrorWithCode(Code::TrailingComma, "Trailing comma disallowed in array");
                return false;
            }
        }
    }
    ++cursor_;
    leaveContainer();
    out = fnd::Value(std::move(elements));
    return true;
}

bool FCQJJsonParser::scanObject(fnd::Value& out)
{
    if (!enterContainer())
        return false;
    fnd::Value::Dictionary entries;
    for (;;) {
        if (atEnd()) {
            addErrorWithCode(Code::EndOfInput, "End of input while parsing object");
            return false;
        }
        skipWhitespace();
        if (!atEnd() && *cursor_ == '}')
            break;
        std::string key;
        const bool keyOpens = !atEnd() && *cursor_ == '"';
        if (keyOpens)
            ++cursor_;
        if (!keyOpens || !scanString(key)) {
            addErrorWithCode(Code::Syntax, "Object key string expected");
            return false;
        }
        skipWhitespace();
        if (atEnd() || *cursor_ != ':') {
            addErrorWithCode(Code::Syntax, "Expected ':' separating key and value");
            return false;
        }
        ++cursor_;
        fnd::Value value;
        if (!scanValue(value)) {
            addErrorWithCode(Code::Syntax, "Object value expected for key: " + key);
            return false;
        }
        // A repeated key keeps the last value.
        entries.insert_or_assign(std::move(key), std::move(value));
        skipWhitespace();
        if (!atEnd() && *cursor_ == ',') {
            ++cursor_;
            skipWhitespace();
            if (!atEnd() && *cursor_ == '}') {
                addErrorWithCode(Code::TrailingComma, "Trailing comma disallowed in object");
                return false;
            }
        }
    }
    ++cursor_;
    leaveContainer();
    out = fnd::Value(std::move(entries));
    return true;
}

bool FCQJJsonParser::scanString(std::string& out)
{
    for (;;) {
        const char* runStart = cursor_;
        while (!atEnd() && !endsPlainRun(*cursor_))
            ++cursor_;
        if (cursor_ != runStart) {
            // A run ends only at an ASCII byte, so it never cuts a character:
            // bytes that are not UTF-8 are bad input, not a cut.
            std::string_view run(runStart, static_cast<size_t>(cursor_ - runStart));
            if (!fnd::isValidUtf8(run)) {
                addErrorWithCode(Code::Syntax, "Invalid UTF-8 in string");
                return false;
            }
            out.append(run);
        }
        if (atEnd()) {
            // An unterminated string reads as one ending in a zero byte.
            addErrorWithCode(Code::ControlCharacter, "Unescaped control character '0x0'");
            return false;
        }
        if (*cursor_ == '"') {
            ++cursor_;
            return true;
        }
        if (*cursor_ != '\\') {
            addErrorWithCode(Code::ControlCharacter,
                             fnd::format("Unescaped control character '0x%x'", signedByte(*cursor_)));
            return false;
        }
        ++cursor_;
        if (!scanEscape(out))
            return false;
        if (atEnd()) {
            addErrorWithCode(Code::EndOfInput, "Unexpected EOF while parsing string");
            return false;
        }
    }
}

bool FCQJJsonParser::scanEscape(std::string& out)
{
    const char letter = atEnd() ? '\0' : *cursor_;
    char plain = 0;
    switch (letter) {
    case '"':
    case '/':
    case '\\': plain = letter; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u':
        ++cursor_;
        if (!scanUnicodeEscape(out)) {
            addErrorWithCode(Code::BadUnicodeEscape, "Broken unicode character");
            return false;
        }
        return true;
    default:
        addErrorWithCode(Code::IllegalEscape, fnd::format("Illegal escape sequence '0x%x'", signedByte(letter)));
        return false;
    }
    ++cursor_;
    out.push_back(plain);
    return true;
}

bool FCQJJsonParser::scanUnicodeEscape(std::string& out)
{
    uint32_t high = 0;
    if (!scanHexQuad(high))
        return false;
    if (high < 0xD800 || high > 0xDFFF) {
        fnd::appendUtf8(out, high);
        return true;
    }
    if (high >= 0xDC00) {
        addErrorWithCode(Code::BadUnicodeEscape, "Invalid high character in surrogate pair");
        return false;
    }
    if (end_ - cursor_ < 2 || cursor_[0] != '\\' || cursor_[1] != 'u') {
        addErrorWithCode(Code::BadUnicodeEscape, "Missing low character in surrogate pair");
        return false;
    }
    cursor_ += 2;
    uint32_t low = 0;
    if (!scanHexQuad(low))
        return false;
    if (low < 0xDC00 || low > 0xDFFF) {
        addErrorWithCode(Code::BadUnicodeEscape, "Invalid low surrogate char");
        return false;
    }
    fnd::appendUtf8(out, 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00));
    return true;
}

bool FCQJJsonParser::scanHexQuad(uint32_t& out)
{
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = atEnd() ? -1 : fnd::hexDigitValue(static_cast<unsigned char>(*cursor_));
        if (digit < 0) {
            addErrorWithCode(Code::BadUnicodeEscape, "Missing hex digit in quad");
            addErrorWithCode(Code::BadUnicodeEscape, "Missing hex quad");
            return false;
        }
        out = out * 16 + static_cast<uint32_t>(digit);
        ++cursor_;
    }
    return true;
}

bool FCQJJsonParser::skipDigits()
{
    const char* start = cursor_;
    while (!atEnd() && isDigit(*cursor_))
        ++cursor_;
    return cursor_ != start;
}

bool FCQJJsonParser::scanNumber(fnd::Value& out)
{
    const char* start = cursor_;
    if (*cursor_ == '-')
        ++cursor_;
    if (!atEnd() && *cursor_ == '0') {
        ++cursor_;
        if (!atEnd() && isDigit(*cursor_)) {
            addErrorWithCode(Code::BadNumber, "Leading 0 disallowed in number");
            return false;
        }
    } else if (!skipDigits()) {
        addErrorWithCode(Code::BadNumber, "No digits after initial minus");
        return false;
    }
    bool integral = true;
    if (!atEnd() && *cursor_ == '.') {
        ++cursor_;
        integral = false;
        if (!skipDigits()) {
            addErrorWithCode(Code::BadNumber, "No digits after decimal point");
            return false;
        }
    }
    if (!atEnd() && (*cursor_ == 'e' || *cursor_ == 'E')) {
        ++cursor_;
        integral = false;
        if (!atEnd() && (*cursor_ == '-' || *cursor_ == '+'))
            ++cursor_;
        if (!skipDigits()) {
            addErrorWithCode(Code::BadNumber, "No digits after exponent");
            return false;
        }
    }
    if (integral) {
        int64_t integer = 0;
        if (std::from_chars(start, cursor_, integer).ec == std::errc()) {
            out = fnd::Value(integer);
            return true;
        }
        // From 2^63 to 2^64 - 1 (identifiers of that size exist): exact,
        // as the unsigned kind.
        uint64_t unsignedInteger = 0;
        if (*start != '-' && std::from_chars(start, cursor_, unsignedInteger).ec == std::errc()) {
            out = fnd::Value(unsignedInteger);
            return true;
        }
    }
    // A real, or an integer beyond 64 bits; from_chars takes no leading "+",
    // which the scan above never lets through.
    double real = 0;
    if (std::from_chars(start, cursor_, real).ec != std::errc()) {
        addErrorWithCode(Code::BadNumber, "Failed creating decimal instance");
        return false;
    }
    out = fnd::Value(real);
    return true;
}
