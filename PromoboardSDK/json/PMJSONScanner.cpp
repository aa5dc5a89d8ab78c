#include "PromoboardSDK/json/PMJSONScanner.h"

#include "foundation/HexDigit.h"
#include "foundation/Utf16.h"

namespace {

const char* scannerMessageFor(PMJSONScannerErrorCode code)
{
    switch (code) {
    case kPMJSONScannerErrorCouldNotDecodeData: return "Could not scan data. Data wasn't encoded properly?";
    case kPMJSONScannerErrorNotAJSONCharacter: return "Could not scan object. Character not a valid JSON character.";
    case kPMJSONScannerErrorDictionaryStartCharacterMissing:
        return "Could not scan dictionary. Dictionary that does not start with '{' character.";
    case kPMJSONScannerErrorDictionaryKeyScanFailed: return "Could not scan dictionary. Failed to scan a key.";
    case kPMJSONScannerErrorDictionaryKeyNotTerminated:
        return "Could not scan dictionary. Key was not terminated with a ':' character.";
    case kPMJSONScannerErrorDictionaryValueScanFailed: return "Could not scan dictionary. Failed to scan a value.";
    case kPMJSONScannerErrorDictionaryKeyValuePairNoDelimiter:
        return "Could not scan dictionary. Key value pairs not delimited with a ',' character.";
    case kPMJSONScannerErrorDictionaryNotTerminated:
        return "Could not scan dictionary. Dictionary not terminated by a '}' character.";
    case kPMJSONScannerErrorArrayStartCharacterMissing:
        return "Could not scan array. Array not started by a '[' character.";
    case kPMJSONScannerErrorArrayValueScanFailed: return "Could not scan array. Could not scan a value.";
    case kPMJSONScannerErrorArrayValueIsNull: return "Could not scan array. Value is NULL.";
    case kPMJSONScannerErrorArrayNotTerminated: return "Could not scan array. Array not terminated by a ']' character.";
    case kPMJSONScannerErrorStringNotStartedWithQuote:
        return "Could not scan string constant. String not started by a '\"' character.";
    case kPMJSONScannerErrorStringUnicodeNotDecoded:
        return "Could not scan string constant. Unicode character could not be decoded.";
    case kPMJSONScannerErrorStringUnknownEscapeCode: return "Could not scan string constant. Unknown escape code.";
    case kPMJSONScannerErrorStringNotTerminated:
        return "Could not scan string constant. No terminating double quote character.";
    case kPMJSONScannerErrorNumberNotScannable: return "Could not scan number constant.";
    }
    return "Could not scan data.";
}

fnd::Error scannerError(PMJSONScannerErrorCode code)
{
    return fnd::Error::make(std::string(kPMJSONScannerErrorDomain), code, scannerMessageFor(code));
}

bool isWellFormedUtf8Data(const fnd::Data& bytes)
{
    return fnd::isValidUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Counts the dictionaries and arrays open around the cursor for as long as
// one is being scanned.
class JSONDepthLevel {
public:
    explicit JSONDepthLevel(size_t& depth) : depth_(depth) { ++depth_; }
    ~JSONDepthLevel() { --depth_; }
    JSONDepthLevel(const JSONDepthLevel&) = delete;
    JSONDepthLevel& operator=(const JSONDepthLevel&) = delete;

private:
    size_t& depth_;
};

}  // namespace

fnd::Result<void> PMJSONScanner::setData(fnd::Data data)
{
    const PMTextEncoding detected = detectJSONEncoding(data);
    if (detected == PMTextEncoding::UTF8 && isWellFormedUtf8Data(data)) {
        PMDataScanner::setData(std::move(data));
        return {};
    }
    std::optional<fnd::Data> text;
    if (detected != PMTextEncoding::UTF8)
        text = transcodeToUtf8(data, detected);
    if (!text && allowedEncoding_ != PMTextEncoding::None)
        text = transcodeToUtf8(data, allowedEncoding_);
    PMDataScanner::setData(text ? std::move(*text) : fnd::Data());
    if (!text)
        return scannerError(kPMJSONScannerErrorCouldNotDecodeData);
    return {};
}

fnd::Error PMJSONScanner::failAt(size_t location, PMJSONScannerErrorCode code)
{
    setScanLocation(location);
    return scannerError(code);
}

fnd::Result<std::optional<fnd::Value>> PMJSONScanner::scanJSONObject()
{
    skipWhitespace();
    switch (currentCharacter()) {
    case '{': return std::optional<fnd::Value>(FND_TRY(scanJSONDictionary()));
    case '[': return std::optional<fnd::Value>(FND_TRY(scanJSONArray()));
    case '"':
    case '\'': return std::optional<fnd::Value>(FND_TRY(scanJSONStringConstant()));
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
    case '9': return std::optional<fnd::Value>(FND_TRY(scanJSONNumberConstant()));
    case 't': return scanString("true", nullptr) ? std::optional<fnd::Value>(true) : std::nullopt;
    case 'f': return scanString("false", nullptr) ? std::optional<fnd::Value>(false) : std::nullopt;
    case 'n': return scanString("null", nullptr) ? nullObject_ : std::nullopt;
    default: return failAt(scanLocation(), kPMJSONScannerErrorNotAJSONCharacter);
    }
}

fnd::Result<fnd::Value> PMJSONScanner::scanJSONDictionary()
{
    const size_t start = scanLocation();
    skipWhitespace();
    if (!scanCharacter('{'))
        return failAt(start, kPMJSONScannerErrorDictionaryStartCharacterMissing);
    if (depth_ >= kMaximumDepth)
        return failAt(start, kPMJSONScannerErrorDictionaryValueScanFailed);
    const JSONDepthLevel level(depth_);

    fnd::Value::Dictionary dictionary;
    for (;;) {
        skipWhitespace();
        if (currentCharacter() == '}')
            break;
        fnd::Result<std::string> key = scanJSONStringConstant();
        if (!key)
            return failAt(start, kPMJSONScannerErrorDictionaryKeyScanFailed);
        skipWhitespace();
        if (!scanCharacter(':'))
            return failAt(start, kPMJSONScannerErrorDictionaryKeyNotTerminated);
        fnd::Result<std::optional<fnd::Value>> value = scanJSONObject();
        if (!value)
            return failAt(start, kPMJSONScannerErrorDictionaryValueScanFailed);
        if (*value)
            dictionary.insert_or_assign(std::move(*key), std::move(**value));
        skipWhitespace();
        if (scanCharacter(',')) {
            skipWhitespace();
            if (currentCharacter() == '}')
                break;
        } else if (currentCharacter() == '}') {
            break;
        } else {
            return failAt(start, kPMJSONScannerErrorDictionaryKeyValuePairNoDelimiter);
        }
    }
    if (!scanCharacter('}'))
        return failAt(start, kPMJSONScannerErrorDictionaryNotTerminated);
    return fnd::Value(std::move(dictionary));
}

fnd::Result<fnd::Value> PMJSONScanner::scanJSONArray()
{
    const size_t start = scanLocation();
    skipWhitespace();
    if (!scanCharacter('['))
        return failAt(start, kPMJSONScannerErrorArrayStartCharacterMissing);
    if (depth_ >= kMaximumDepth)
        return failAt(start, kPMJSONScannerErrorArrayValueScanFailed);
    const JSONDepthLevel level(depth_);

    fnd::Value::Array array;
    skipWhitespace();
    while (currentCharacter() != ']') {
        fnd::Result<std::optional<fnd::Value>> value = scanJSONObject();
        if (!value)
            return failAt(start, kPMJSONScannerErrorArrayValueScanFailed);
        if (*value)
            array.push_back(std::move(**value));
        else if (nullObject_)
            return failAt(start, kPMJSONScannerErrorArrayValueIsNull);
        skipWhitespace();
        const bool comma = scanCharacter(',');
        skipWhitespace();
        if (!comma && currentCharacter() != ']')
            return failAt(start, kPMJSONScannerErrorArrayNotTerminated);
    }
    skipWhitespace();
    if (!scanCharacter(']'))
        return failAt(start, kPMJSONScannerErrorArrayNotTerminated);
    return fnd::Value(std::move(array));
}

size_t PMJSONScanner::plainRunEnd() const
{
    const fnd::Data& bytes = data();
    size_t end = scanLocation();
    while (end < bytes.size() && bytes[end] != '"' && bytes[end] != '\\')
        ++end;
    return end;
}

bool PMJSONScanner::scanNotQuoteCharactersIntoString(std::string* into)
{
    const size_t start = scanLocation();
    const size_t end = plainRunEnd();
    if (end == start)
        return false;
    if (into)
        into->assign(reinterpret_cast<const char*>(data().data()) + start, end - start);
    setScanLocation(end);
    return true;
}

fnd::Result<std::string> PMJSONScanner::scanJSONStringConstant()
{
    const size_t start = scanLocation();
    if (!scanCharacter('"'))
        return failAt(start, kPMJSONScannerErrorStringNotStartedWithQuote);
    std::string text;
    // Most strings are one plain run: they are made in one allocation.
    text.reserve(plainRunEnd() - scanLocation());
    for (;;) {
        const size_t runStart = scanLocation();
        const size_t runEnd = plainRunEnd();
        // Runs are well-formed UTF-8 already: the text was checked when taken,
        // and a run ends only at an ASCII byte.
        text.append(reinterpret_cast<const char*>(data().data()) + runStart, runEnd - runStart);
        setScanLocation(runEnd);
        if (isAtEnd())
            return failAt(start, kPMJSONScannerErrorStringNotTerminated);
        if (scanCharacter() == '"')
            return text;
        if (const auto failure = appendEscape(text))
            return failAt(start, *failure);
    }
}

std::optional<char16_t> PMJSONScanner::scanHexUnit()
{
    if (bytesRemaining() < 4)
        return std::nullopt;
    char16_t unit = 0;
    const size_t at = scanLocation();
    for (size_t i = 0; i < 4; ++i) {
        const int digit = fnd::hexDigitValue(data()[at + i]);
        if (digit < 0)
            return std::nullopt;
        unit = static_cast<char16_t>((unit << 4) | digit);
    }
    setScanLocation(at + 4);
    return unit;
}

std::optional<PMJSONScannerErrorCode> PMJSONScanner::appendEscape(std::string& text)
{
    if (isAtEnd())
        return kPMJSONScannerErrorStringNotTerminated;
    const uint8_t escaped = scanCharacter();
    switch (escaped) {
    case '"':
    case '\\':
    case '/': text += static_cast<char>(escaped); return std::nullopt;
    case 'b': text += '\b'; return std::nullopt;
    case 'f': text += '\f'; return std::nullopt;
    case 'n': text += '\n'; return std::nullopt;
    case 'r': text += '\r'; return std::nullopt;
    case 't': text += '\t'; return std::nullopt;
    case 'u': break;
    default:
        if (strictEscapeCodes_)
            return kPMJSONScannerErrorStringUnknownEscapeCode;
        text += static_cast<char>(escaped);
        return std::nullopt;
    }

    const std::optional<char16_t> unit = scanHexUnit();
    if (!unit)
        return kPMJSONScannerErrorStringUnicodeNotDecoded;
    // A character beyond the Basic Multilingual Plane arrives as a surrogate
    // pair, two escapes in a row; a surrogate on its own becomes U+FFFD.
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
        const size_t afterHigh = scanLocation();
        if (scanString("\\u", nullptr)) {
            const std::optional<char16_t> low = scanHexUnit();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                fnd::appendUtf8(text, 0x10000 + ((char32_t{*unit} - 0xD800) << 10) + (*low - 0xDC00));
                return std::nullopt;
            }
            setScanLocation(afterHigh);
        }
    }
    fnd::appendUtf8(text, *unit);
    return std::nullopt;
}

fnd::Result<fnd::Value> PMJSONScanner::scanJSONNumberConstant()
{
    const size_t start = scanLocation();
    fnd::Value number;
    if (!scanNumber(&number))
        return failAt(start, kPMJSONScannerErrorNumberNotScannable);
    return number;
}
