#pragma once

#include "foundation/Value.h"
#include "webclient/QJJsonUTF8Stream.h"

#include <cstdint>
#include <string>

enum QJJsonToken : int {
    QJJsonTokenError = -1,
    QJJsonTokenEOF = 0,  // no complete token before the end of the input
    QJJsonTokenArrayStart = 1,
    QJJsonTokenArrayEnd = 2,
    QJJsonTokenObjectStart = 3,
    QJJsonTokenObjectEnd = 4,
    QJJsonTokenSeparator = 5,
    QJJsonTokenKeyValueSeparator = 6,
    QJJsonTokenNumber = 7,
    QJJsonTokenString = 8,
    QJJsonTokenTrue = 9,
    QJJsonTokenFalse = 10,
    QJJsonTokenNull = 11,
};

// What a number or string token carries.
struct QJJsonTokenValue {
    std::string string;
    // An integer when the number has no fraction or exponent and fits in 64
    // signed bits; otherwise a real, correctly rounded from the decimal text.
    fnd::Value number;
};

// Cuts UTF-8 input into JSON tokens. When the input ends inside a token it
// answers QJJsonTokenEOF and sets the read position back to the token's start,
// so the token is read again whole once more input has been appended.
class QJJsonTokeniser {
public:
    void appendData(const uint8_t* bytes, size_t length) { _stream.appendData(bytes, length); }
    int getToken(QJJsonTokenValue* value);
    const std::string& error() const { return _error; }
    QJJsonUTF8Stream& stream() { return _stream; }

private:
    int match(const char* literal, size_t length, int retval);
    bool decodeEscape(uint8_t ch, std::string* into);
    bool decodeHexQuad(const uint8_t* digits, uint16_t* unit);
    int getStringToken(std::string* value);
    int getNumberToken(fnd::Value* value);
    int fail(std::string message);

    QJJsonUTF8Stream _stream;
    std::string _error;
};
