#include "webclient/QJJsonTokeniser.h"

#include "webclient/UTF8Validation.h"

#include "foundation/HexDigit.h"
#include "foundation/Utf16.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace {

bool isDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

int QJJsonTokeniser::fail(std::string message)
{
    _error = std::move(message);
    return QJJsonTokenError;
}

int QJJsonTokeniser::getToken(QJJsonTokenValue* value)
{
    _stream.skipWhitespace();
    const size_t start = _stream.index();
    uint8_t ch;
    if (!_stream.getUnichar(&ch))
        return QJJsonTokenEOF;

    int token;
    switch (ch) {
    case '[': _stream.skip(); return QJJsonTokenArrayStart;
    case ']': _stream.skip(); return QJJsonTokenArrayEnd;
    case '{': _stream.skip(); return QJJsonTokenObjectStart;
    case '}': _stream.skip(); return QJJsonTokenObjectEnd;
    case ',': _stream.skip(); return QJJsonTokenSeparator;
    case ':': _stream.skip(); return QJJsonTokenKeyValueSeparator;
    case 't': token = match("true", 4, QJJsonTokenTrue); break;
    case 'f': token = match("false", 5, QJJsonTokenFalse); break;
    case 'n': token = match("null", 4, QJJsonTokenNull); break;
    case '"': token = getStringToken(&value->string); break;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': token = getNumberToken(&value->number); break;
    case '+': return fail("Leading + is illegal in number");
    default: {
        // The byte as a character; bytes of 0x80 and above as the Latin-1
        // character of that value, so the message stays valid UTF-8.
        std::string character;
        fnd::appendUtf8(character, ch);
        return fail("Illegal start of token [" + character + "]");
    }
    }
    if (token == QJJsonTokenEOF)
        _stream.setIndex(start);
    return token;
}

int QJJsonTokeniser::match(const char* literal, size_t length, int retval)
{
    if (!_stream.haveRemainingCharacters(length))
        return QJJsonTokenEOF;
    if (_stream.skipCharacters(literal, length))
        return retval;
    return fail("Expected '" + std::string(literal) + "' after initial '" + std::string(literal, 1) + "'");
}

bool QJJsonTokeniser::decodeEscape(uint8_t ch, std::string* into)
{
    switch (ch) {
    case '"':
    case '\\':
    case '/': into->push_back(static_cast<char>(ch)); return true;
    case 'b': into->push_back('\b'); return true;
    case 'f': into->push_back('\f'); return true;
    case 'n': into->push_back('\n'); return true;
    case 'r': into->push_back('\r'); return true;
    case 't': into->push_back('\t'); return true;
    default: return false;
    }
}

bool QJJsonTokeniser::decodeHexQuad(const uint8_t* digits, uint16_t* unit)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        int d = fnd::hexDigitValue(digits[i]);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    *unit = static_cast<uint16_t>(v);
    return true;
}

int QJJsonTokeniser::getStringToken(std::string* value)
{
    std::string work;
    bool collecting = false;
    for (;;) {
        _stream.skip();  // the opening quote, later the last byte of an escape
        std::string_view fragment;
        if (_stream.getStringFragment(&fragment) == QJJsonUTF8Stream::Fragment::Incomplete)
            return QJJsonTokenEOF;
        if (!webclient::isValidUTF8(fragment))
            return fail("Broken Unicode encoding");

        uint8_t ch = 0;
        _stream.getUnichar(&ch);
        if (ch == '"' && !collecting) {
            value->assign(fragment);
            _stream.skip();
            return QJJsonTokenString;
        }
        work.append(fragment);
        collecting = true;

        if (ch == '"') {
            *value = std::move(work);
            _stream.skip();
            return QJJsonTokenString;
        }
        if (ch != '\\') {
            char message[64];
            std::snprintf(message, sizeof message, "Unescaped control character [0x%02X]", ch);
            return fail(message);
        }

        if (!_stream.getNextUnichar(&ch))
            return QJJsonTokenEOF;
        if (ch != 'u') {
            if (!decodeEscape(ch, &work))
                return fail("Illegal escape character");
            continue;
        }

        // On the "u": it and four hexadecimal digits must be there.
        if (!_stream.haveRemainingCharacters(5))
            return QJJsonTokenEOF;
        const size_t at = _stream.index();
        const uint8_t* bytes = _stream.bytes();
        uint16_t unit;
        if (!decodeHexQuad(bytes + at + 1, &unit))
            return fail("Invalid hex quad");
        if (unit < 0xD800 || unit > 0xDFFF) {
            fnd::appendUtf8(work, unit);
            _stream.setIndex(at + 4);
            continue;
        }
        if (unit >= 0xDC00)
            return fail("Invalid high character in surrogate pair");

        // A high surrogate: a backslash, "u" and four hexadecimal digits must
        // follow at once. Judge each byte as it is there, so that a piece
        // ending early answers "not yet" only while what came still fits.
        const size_t low = at + 5;
        const size_t available = _stream.length() - low;
        for (size_t k = 0; k < 6; ++k) {
            if (k >= available)
                return QJJsonTokenEOF;
            uint8_t b = bytes[low + k];
            bool fits = k == 0 ? b == '\\' : k == 1 ? b == 'u' : fnd::hexDigitValue(b) >= 0;
            if (!fits)
                return fail("Missing low character in surrogate pair");
        }
        uint16_t lowUnit;
        decodeHexQuad(bytes + low + 2, &lowUnit);
        if (lowUnit < 0xDC00 || lowUnit > 0xDFFF)
            return fail("Invalid low character in surrogate pair");
        uint32_t cp = 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (uint32_t{lowUnit} - 0xDC00);
        fnd::appendUtf8(work, cp);
        _stream.setIndex(low + 5);
    }
}

int QJJsonTokeniser::getNumberToken(fnd::Value* value)
{
    const uint8_t* const bytes = _stream.bytes();
    const size_t start = _stream.index();
    const uint8_t* p = bytes + start;
    const uint8_t* const end = bytes + _stream.length();

    // Every "return EOF" below is the input ending while the number is read:
    // even after its last digit, since the next piece could continue it.
    bool negative = false;
    if (*p == '-') {
        negative = true;
        if (++p == end)
            return QJJsonTokenEOF;
    }
    if (*p == '0') {
        if (p + 1 == end)
            return QJJsonTokenEOF;
        if (isDigit(p[1]))
            return fail("Leading zero is illegal in number");
    }

    // Digit counts saturate well above the limit of 38 so no input overflows them.
    constexpr size_t kCountCeiling = 1000;
    uint64_t mantissa = 0;  // meaningful up to 19 digits; wraps harmlessly beyond
    size_t digits = 0;
    int64_t exponent = 0;
    bool isDecimal = false;

    while (p < end && isDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        if (digits < kCountCeiling)
            ++digits;
        ++p;
    }
    if (p == end)
        return QJJsonTokenEOF;

    if (*p == '.') {
        isDecimal = true;
        ++p;
        size_t fractionDigits = 0;
        while (p < end && isDigit(*p)) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            if (digits < kCountCeiling)
                ++digits;
            if (fractionDigits < kCountCeiling) {
                ++fractionDigits;
                --exponent;
            }
            ++p;
        }
        if (p == end)
            return QJJsonTokenEOF;
        if (fractionDigits == 0)
            return fail("No digits after decimal point");
    }

    if (*p == 'e' || *p == 'E') {
        isDecimal = true;
        if (++p == end)
            return QJJsonTokenEOF;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') {
            negativeExponent = *p == '-';
            if (++p == end)
                return QJJsonTokenEOF;
        }
        // The exponent's full value matters only as far as it is out of
        // range; it saturates instead of overflowing.
        constexpr int64_t kExponentCeiling = 1'000'000'000;
        int64_t exponentValue = 0;
        size_t exponentDigits = 0;
        while (p < end && isDigit(*p)) {
            if (exponentValue < kExponentCeiling)
                exponentValue = exponentValue * 10 + (*p - '0');
            ++exponentDigits;
            ++p;
        }
        if (p == end)
            return QJJsonTokenEOF;
        if (exponentDigits == 0)
            return fail("No digits in exponent");
        exponent += negativeExponent ? -exponentValue : exponentValue;
    }

    if (negative && digits == 0)
        return fail("No digits after initial minus");
    if (digits >= 39)
        return fail("Precision is too high");
    if (exponent < -128 || exponent > 127)
        return fail("Exponent out of range");

    const size_t tokenLength = static_cast<size_t>(p - (bytes + start));
    _stream.setIndex(start + tokenLength);

    if (!isDecimal && digits <= 19) {
        constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        if (!negative && mantissa <= kMaxPositive) {
            *value = fnd::Value(static_cast<int64_t>(mantissa));
            return QJJsonTokenNumber;
        }
        if (negative && mantissa <= kMaxPositive + 1) {
            // -(2^63) is representable; negate in unsigned arithmetic.
            *value = fnd::Value(static_cast<int64_t>(0 - mantissa));
            return QJJsonTokenNumber;
        }
    }

    // An exact decimal: the sign, the significant digits and the base-10
    // exponent, rounded once to the nearest double. At most 38 digits and an
    // exponent within -128..127 keep every such value inside double's range.
    char text[64];
    size_t n = 0;
    if (negative)
        text[n++] = '-';
    for (const uint8_t* q = bytes + start; q < p && *q != 'e' && *q != 'E'; ++q)
        if (isDigit(*q))
            text[n++] = static_cast<char>(*q);
    if (n == 0 || (negative && n == 1))
        text[n++] = '0';
    text[n++] = 'e';
    auto [exponentEnd, ignored] = std::to_chars(text + n, text + sizeof text, exponent);
    (void)ignored;
    double d = 0;
    std::from_chars(text, exponentEnd, d);
    *value = fnd::Value(d);
    return QJJsonTokenNumber;
}
