#pragma once

#include <cstdint>

// The codes of the Facebook client's JSON errors (domain FCQJJSONErrorDomain).
namespace FCQJJsonErrorCode {
inline constexpr uint32_t Unsupported = 1;         // a value the writer cannot write
inline constexpr uint32_t BadNumber = 2;           // a malformed number
inline constexpr uint32_t Syntax = 3;              // any other syntax error
inline constexpr uint32_t NotContainer = 4;        // an object or array was required
inline constexpr uint32_t ControlCharacter = 5;    // an unescaped control character in a string
inline constexpr uint32_t BadUnicodeEscape = 6;    // a bad \u escape
inline constexpr uint32_t NestedTooDeep = 7;       // nesting deeper than the limit
inline constexpr uint32_t IllegalEscape = 8;       // an escape letter outside the list
inline constexpr uint32_t TrailingComma = 9;       // a comma before a closing bracket
inline constexpr uint32_t GarbageAfterValue = 10;  // text after the value
inline constexpr uint32_t EndOfInput = 11;         // the input ends inside a value
inline constexpr uint32_t NilInput = 12;           // no input at all
}  // namespace FCQJJsonErrorCode
