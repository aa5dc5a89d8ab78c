// Strings of the parser: a fast path for text that needs no decoding, and the
// byte-by-byte path for escapes and checked UTF-8.
#include "postcard/json/JDParser.h"

#include "foundation/HexDigit.h"
#include "foundation/StringFormat.h"
#include "foundation/Utf16.h"
#include "postcard/json/JDOptions.h"

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Code points that are never characters: U+FDD0 to U+FDEF and the last two
// of every plane.
bool isNoncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// One UTF-8 sequence checked against Unicode's table of well-formed byte
// sequences. An ill-formed one has the length of its longest well-formed
// start (at least 1), so that loose reading replaces exactly that part.
struct Utf8Sequence {
    enum class Status { WellFormed, IllFormed, Truncated };
    Status status;
    size_t length;
};

Utf8Sequence readUtf8Sequence(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length = 0;
    uint8_t secondLow = 0x80, secondHigh = 0xBF;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {Utf8Sequence::Status::IllFormed, 1};
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size())
            return {Utf8Sequence::Status::Truncated, i};
        const uint8_t b = byte(at + i);
        const uint8_t low = i == 1 ? secondLow : 0x80;
        const uint8_t high = i == 1 ? secondHigh : 0xBF;
        if (b < low || b > high)
            return {Utf8Sequence::Status::IllFormed, i};
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    if (isNoncharacter(codePoint))
        return {Utf8Sequence::Status::IllFormed, length};
    return {Utf8Sequence::Status::WellFormed, length};
}

}  // namespace

bool JDParser::readString(Token& token)
{
    token.type = TokenType::String;
    token.text.clear();
    const size_t begin = pos_ + 1;
    size_t at = begin;
    // Fast path: printable ASCII and well-formed UTF-8 are copied as they
    // stand, in one piece.
    while (at < input_.size()) {
        const uint8_t b = byteAt(at);
        if (b == '"') {
            token.text.assign(input_.substr(begin, at - begin));
            pos_ = at + 1;
            return true;
        }
        if (b == '\\' || b < 0x20)
            break;
        if (b < 0x80) {
            ++at;
            continue;
        }
        const Utf8Sequence sequence = readUtf8Sequence(input_, at);
        if (sequence.status != Utf8Sequence::Status::WellFormed)
            break;
        at += sequence.length;
    }
    token.text.assign(input_.substr(begin, at - begin));
    while (at < input_.size()) {
        const uint8_t b = byteAt(at);
        if (b == '"') {
            pos_ = at + 1;
            return true;
        }
        if (b == '\\') {
            if (!readEscape(token.text, at))
                return false;
        } else if (b < 0x20) {
            return fail(fnd::format("Invalid character < 0x20 found in string: 0x%2.2x.", b), at);
        } else if (b < 0x80) {
            token.text.push_back(static_cast<char>(b));
            ++at;
        } else if (!readMultiByteCharacter(token.text, at)) {
            return false;
        }
    }
    pos_ = at;
    return failAtEnd();
}

bool JDParser::readMultiByteCharacter(std::string& text, size_t& at)
{
    const Utf8Sequence sequence = readUtf8Sequence(input_, at);
    switch (sequence.status) {
    case Utf8Sequence::Status::WellFormed: text.append(input_.substr(at, sequence.length)); break;
    case Utf8Sequence::Status::Truncated: return fail("End of buffer reached while parsing UTF8 in \"\" string.", at);
    case Utf8Sequence::Status::IllFormed:
        if (!hasOption(JDParseOptionLooseUnicode))
            return fail("Illegal UTF8 sequence found in \"\" string.", at);
        text.append(kReplacementUtf8);
        break;
    }
    at += sequence.length;
    return true;
}

bool JDParser::readEscape(std::string& text, size_t& at)
{
    if (at + 1 >= input_.size()) {
        pos_ = input_.size();
        return failAtEnd();
    }
    char decoded = 0;
    switch (input_[at + 1]) {
    case '"': decoded = '"'; break;
    case '\\': decoded = '\\'; break;
    case '/': decoded = '/'; break;
    case 'b': decoded = '\b'; break;
    case 'f': decoded = '\f'; break;
    case 'n': decoded = '\n'; break;
    case 'r': decoded = '\r'; break;
    case 't': decoded = '\t'; break;
    case 'u': return readUnicodeEscape(text, at);
    default: return fail("Invalid escape sequence found in \"\" string.", at);
    }
    text.push_back(decoded);
    at += 2;
    return true;
}

bool JDParser::readHexQuad(size_t at, uint32_t& value)
{
    value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        if (i >= input_.size()) {
            pos_ = input_.size();
            return failAtEnd();
        }
        const int digit = fnd::hexDigitValue(byteAt(i));
        if (digit < 0)
            return fail(fnd::format("Unexpected character found in \\u Unicode escape sequence.  Found '%c', "
                                    "expected [0-9a-fA-F].",
                                    input_[i]),
                        i);
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

bool JDParser::readUnicodeEscape(std::string& text, size_t& at)
{
    const size_t escape = at;
    uint32_t unit = 0;
    if (!readHexQuad(at + 2, unit))
        return false;
    at += 6;
    const bool loose = hasOption(JDParseOptionLooseUnicode);
    char32_t codePoint = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (at + 1 >= input_.size()) {
            pos_ = input_.size();
            return failAtEnd();
        }
        if (input_[at] != '\\' || input_[at + 1] != 'u') {
            if (!loose)
                return fail("Required a second \\u Unicode escape sequence following a surrogate \\u Unicode escape "
                            "sequence.",
                            escape);
            // What followed is read again as ordinary text.
            text.append(kReplacementUtf8);
            return true;
        }
        uint32_t low = 0;
        if (!readHexQuad(at + 2, low))
            return false;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            at += 6;
        }
    }
    if (codePoint == 0 || isSurrogate(codePoint) || isNoncharacter(codePoint)) {
        if (!loose)
            return fail("Illegal \\u Unicode escape sequence.", escape);
        // A high surrogate whose partner is no low one: the partner's escape
        // is read again on its own.
        text.append(kReplacementUtf8);
        return true;
    }
    fnd::appendUtf8(text, codePoint);
    return true;
}
