#pragma once

#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fnd {

// Strings are UTF-8 in std::string throughout the system, but the platform
// measures and indexes text in UTF-16 code units: a tweet's length, a text
// range, `length`. These helpers bridge the two without ever failing: a byte
// that does not start a well-formed UTF-8 sequence reads as U+FFFD (one unit),
// and an unpaired surrogate in UTF-16 becomes U+FFFD.

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One decoded code point and the number of bytes it took (at least 1, so a
// loop over a malformed string always advances). Past the end: {0, 0}.
struct Utf8Step {
    char32_t codePoint = 0;
    size_t length = 0;
};
Utf8Step decodeUtf8At(std::string_view text, size_t offset);

// Appends the UTF-8 form of a code point; surrogates and values past U+10FFFF
// are written as U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// True when the text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence).
bool isValidUtf8(std::string_view text);

// The text with every malformed sequence replaced by U+FFFD.
std::string sanitizedUtf8(std::string_view text);

// The platform's `length`: the number of UTF-16 code units the text takes
// (a character outside the Basic Multilingual Plane, such as an emoji, counts 2).
size_t utf16Length(std::string_view text);

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view units);

// Byte offset in `text` where UTF-16 unit `unitOffset` starts; the text's size
// when the offset is at or past the end. An offset that falls between the two
// halves of a surrogate pair rounds down to the pair's start, so a cut never
// splits a character.
size_t utf8OffsetForUtf16Offset(std::string_view text, size_t unitOffset);

// The platform's `substringWithRange:` in UTF-16 units, clamped to the text.
std::string utf16Substring(std::string_view text, size_t location, size_t length);

enum class ByteOrder { LittleEndian, BigEndian };

// Decodes UTF-16 bytes. A leading byte-order mark (FF FE or FE FF) decides the
// byte order and is dropped; without one the bytes are read as little-endian,
// which is what the device writes. A trailing odd byte becomes U+FFFD.
std::string decodeUtf16(const uint8_t* bytes, size_t size);
inline std::string decodeUtf16(const Data& bytes) { return decodeUtf16(bytes.data(), bytes.size()); }
// Decodes with a known byte order; a leading mark in that order is dropped.
std::string decodeUtf16(const uint8_t* bytes, size_t size, ByteOrder order);

// Encodes UTF-8 text as UTF-16 bytes, with a byte-order mark first when asked.
Data encodeUtf16(std::string_view text, ByteOrder order, bool withByteOrderMark);

}  // namespace fnd
