#pragma once

// Parse option bits of PC_JSONDecoder.
inline constexpr unsigned JDParseOptionStrict = 0;
// "//" to the end of the line and "/*" to "*/" count as white space.
inline constexpr unsigned JDParseOptionComments = 1;
// U+2028, U+2029 and U+0085 count as line breaks.
inline constexpr unsigned JDParseOptionUnicodeNewlines = 2;
// Ill-formed UTF-8 and unusable "\u" escapes become U+FFFD instead of errors.
inline constexpr unsigned JDParseOptionLooseUnicode = 4;
// Text after the top-level value is allowed.
inline constexpr unsigned JDParseOptionPermitTextAfterValidJSON = 8;
inline constexpr unsigned JDParseOptionValidFlags = 15;

// Serialize option bits of PC_JDSerializer.
inline constexpr unsigned JDSerializeOptionPretty = 1;
// Every character above U+007F as "\u" escapes (surrogate pairs above U+FFFF).
inline constexpr unsigned JDSerializeOptionEscapeUnicode = 2;
inline constexpr unsigned JDSerializeOptionEscapeForwardSlashes = 16;

// Encode options: the low three bits choose the result's kind, the others
// what the top-level object must be and how strings are written.
inline constexpr unsigned JDEncodeAsData = 1;
inline constexpr unsigned JDEncodeAsString = 2;
inline constexpr unsigned JDEncodeAsTypeMask = 7;
inline constexpr unsigned JDEncodeOptionCollectionObj = 8;
inline constexpr unsigned JDEncodeOptionStringObj = 16;
inline constexpr unsigned JDEncodeOptionStringObjTrimQuotes = 32;
