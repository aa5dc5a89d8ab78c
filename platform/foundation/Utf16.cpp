#include "foundation/Utf16.h"

namespace fnd {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void appendUtf16(std::u16string& out, char32_t c)
{
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Walks UTF-16 units, pairing surrogates; `next(i)` returns the unit at i.
template <class UnitAt>
std::string decodeUnits(size_t count, UnitAt unitAt)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, isSurrogate(u) ? kReplacementCharacter : u);
    }
    return out;
}

}  // namespace

Utf8Step decodeUtf8At(std::string_view text, size_t offset)
{
    if (offset >= text.size())
        return {};
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + offset;
    const size_t left = text.size() - offset;
    const unsigned char lead = s[0];
    if (lead < 0x80)
        return {lead, 1};

    size_t length;
    char32_t cp;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return {kReplacementCharacter, 1};
    }
    if (left < length)
        return {kReplacementCharacter, 1};
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(s[i]))
            return {kReplacementCharacter, 1};
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || isSurrogate(cp))
        return {kReplacementCharacter, 1};
    return {cp, length};
}

void appendUtf8(std::string& out, char32_t c)
{
    if (isSurrogate(c) || c > 0x10FFFF)
        c = kReplacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        // ASCII, most of any text, needs no decoding (a tenth of the time a
        // service's JSON answer takes to read).
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        Utf8Step step = decodeUtf8At(text, i);
        // A real U+FFFD in the text is three bytes; a replacement for a bad byte is one.
        if (step.codePoint == kReplacementCharacter && step.length == 1)
            return false;
        i += step.length;
    }
    return true;
}

std::string sanitizedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        appendUtf8(out, step.codePoint);
        i += step.length;
    }
    return out;
}

size_t utf16Length(std::string_view text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        units += step.codePoint >= 0x10000 ? 2 : 1;
        i += step.length;
    }
    return units;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        appendUtf16(out, step.codePoint);
        i += step.length;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view units)
{
    return decodeUnits(units.size(), [&](size_t i) { return char32_t{units[i]}; });
}

size_t utf8OffsetForUtf16Offset(std::string_view text, size_t unitOffset)
{
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        Utf8Step step = decodeUtf8At(text, i);
        size_t width = step.codePoint >= 0x10000 ? 2 : 1;
        if (units + width > unitOffset)
            return i;
        units += width;
        i += step.length;
    }
    return text.size();
}

std::string utf16Substring(std::string_view text, size_t location, size_t length)
{
    size_t begin = utf8OffsetForUtf16Offset(text, location);
    size_t endUnit = length > SIZE_MAX - location ? SIZE_MAX : location + length;
    size_t end = utf8OffsetForUtf16Offset(text, endUnit);
    return std::string(text.substr(begin, end - begin));
}

std::string decodeUtf16(const uint8_t* bytes, size_t size, ByteOrder order)
{
    // Only a mark read as U+FEFF in this byte order is a mark; read the other
    // way it is the non-character U+FFFE and stays in the text.
    size_t start = 0;
    if (size >= 2) {
        bool littleMark = bytes[0] == 0xFF && bytes[1] == 0xFE;
        bool bigMark = bytes[0] == 0xFE && bytes[1] == 0xFF;
        if ((order == ByteOrder::LittleEndian && littleMark) || (order == ByteOrder::BigEndian && bigMark))
            start = 2;
    }
    const size_t count = (size - start) / 2;
    const uint8_t* p = bytes + start;
    std::string out = decodeUnits(count, [&](size_t i) {
        uint8_t a = p[2 * i], b = p[2 * i + 1];
        return order == ByteOrder::LittleEndian ? char32_t(a | (b << 8)) : char32_t((a << 8) | b);
    });
    if ((size - start) % 2 != 0)
        appendUtf8(out, kReplacementCharacter);
    return out;
}

std::string decodeUtf16(const uint8_t* bytes, size_t size)
{
    ByteOrder order = ByteOrder::LittleEndian;
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        order = ByteOrder::BigEndian;
    return decodeUtf16(bytes, size, order);
}

Data encodeUtf16(std::string_view text, ByteOrder order, bool withByteOrderMark)
{
    std::u16string units = utf8ToUtf16(text);
    if (withByteOrderMark)
        units.insert(units.begin(), char16_t{0xFEFF});
    Data out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        uint8_t hi = static_cast<uint8_t>(u >> 8), lo = static_cast<uint8_t>(u & 0xFF);
        if (order == ByteOrder::LittleEndian) {
            out.push_back(lo);
            out.push_back(hi);
        } else {
            out.push_back(hi);
            out.push_back(lo);
        }
    }
    return out;
}

}  // namespace fnd
