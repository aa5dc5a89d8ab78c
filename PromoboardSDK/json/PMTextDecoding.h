#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string>

// The text encodings the JSON reader takes. JSON text arrives as UTF-8,
// UTF-16 or UTF-32 in either byte order; Latin-1 is what an older server
// sends when it is asked for an encoding to fall back on.
enum class PMTextEncoding : unsigned {
    None = 0,
    UTF8,
    UTF16BigEndian,
    UTF16LittleEndian,
    UTF32BigEndian,
    UTF32LittleEndian,
    Latin1,
};

// The encoding of JSON text from the zero bytes among its first four (JSON
// text starts with two ASCII characters): z z z x is UTF-32 big-endian,
// z x z x UTF-16 big-endian, x z z z UTF-32 little-endian, x z x z UTF-16
// little-endian; anything else, and text shorter than four bytes, UTF-8.
PMTextEncoding detectJSONEncoding(const fnd::Data& bytes);

// The bytes re-encoded as UTF-8, or nothing when they are not text in that
// encoding: malformed UTF-8, a UTF-32 unit that is no character, a length
// that is no whole number of UTF-32 units. UTF-16 is read as the platform
// reads it (an unpaired surrogate becomes U+FFFD).
std::optional<fnd::Data> transcodeToUtf8(const fnd::Data& bytes, PMTextEncoding encoding);
