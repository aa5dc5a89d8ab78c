#pragma once

namespace fnd {

// The value 0..15 of one hexadecimal digit (either case), -1 for anything
// else. Readers of escapes, percent-encodings and identifiers share it.
constexpr int hexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace fnd
