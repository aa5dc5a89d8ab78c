#pragma once

#include "PromoboardSDK/json/PMDataScanner.h"
#include "PromoboardSDK/json/PMTextDecoding.h"

#include "foundation/Error.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kPMJSONScannerErrorDomain = "kPMJSONScannerErrorDomain";

// The reader's error codes; each carries its message (PMJSONScanner.cpp) as
// the error's localized description.
enum PMJSONScannerErrorCode : int {
    kPMJSONScannerErrorCouldNotDecodeData = -12,
    kPMJSONScannerErrorNotAJSONCharacter = -15,
    kPMJSONScannerErrorDictionaryStartCharacterMissing = -101,
    kPMJSONScannerErrorDictionaryKeyScanFailed = -102,
    kPMJSONScannerErrorDictionaryKeyNotTerminated = -103,
    kPMJSONScannerErrorDictionaryValueScanFailed = -104,
    kPMJSONScannerErrorDictionaryKeyValuePairNoDelimiter = -105,
    kPMJSONScannerErrorDictionaryNotTerminated = -106,
    kPMJSONScannerErrorArrayStartCharacterMissing = -201,
    kPMJSONScannerErrorArrayValueScanFailed = -202,
    kPMJSONScannerErrorArrayValueIsNull = -203,
    kPMJSONScannerErrorArrayNotTerminated = -204,
    kPMJSONScannerErrorStringNotStartedWithQuote = -301,
    kPMJSONScannerErrorStringUnicodeNotDecoded = -302,
    kPMJSONScannerErrorStringUnknownEscapeCode = -303,
    kPMJSONScannerErrorStringNotTerminated = -304,
    kPMJSONScannerErrorNumberNotScannable = -401,
};

// Reads JSON values from bytes. Each scanJSON… member reads one value at the
// cursor; a failure leaves the cursor where the failing dictionary, array or
// string began and reports its code. A dictionary or array reports a failure
// inside it as its own "could not scan a value" (-104, -202).
class PMJSONScanner : public PMDataScanner {
public:
    // How deep dictionaries and arrays may nest. The reader recurses once per
    // level on the calling thread (a request's), so nesting without a bound
    // would let a reply overflow its stack; no service reply comes near this.
    static constexpr size_t kMaximumDepth = 512;

    // Whether an escape outside \" \\ \/ \b \f \n \r \t \u is an error
    // (otherwise the escaped character stands for itself).
    bool strictEscapeCodes() const { return strictEscapeCodes_; }
    void setStrictEscapeCodes(bool strict) { strictEscapeCodes_ = strict; }
    // What a JSON null becomes; nothing leaves nulls out of dictionaries and
    // arrays.
    const std::optional<fnd::Value>& nullObject() const { return nullObject_; }
    void setNullObject(std::optional<fnd::Value> value) { nullObject_ = std::move(value); }
    // The encoding to try when the data is not text in the one detected.
    PMTextEncoding allowedEncoding() const { return allowedEncoding_; }
    void setAllowedEncoding(PMTextEncoding encoding) { allowedEncoding_ = encoding; }
    // Kept for callers that set it: values are copies, so there is no
    // mutable or immutable form to choose.
    unsigned options() const { return options_; }
    void setOptions(unsigned options) { options_ = options; }

    // Takes the data as text: UTF-16 and UTF-32 (by their zero bytes) are
    // re-encoded as UTF-8; data that is not text in its encoding (nor in the
    // allowed one) fails with -12 and leaves the scanner empty.
    fnd::Result<void> setData(fnd::Data data);

    // One value of any kind after white space. A word that starts like true,
    // false or null but is none of them gives nothing and leaves the cursor
    // there, as does null when there is no null object.
    fnd::Result<std::optional<fnd::Value>> scanJSONObject();
    fnd::Result<fnd::Value> scanJSONDictionary();
    fnd::Result<fnd::Value> scanJSONArray();
    fnd::Result<std::string> scanJSONStringConstant();
    fnd::Result<fnd::Value> scanJSONNumberConstant();

    // The run of bytes up to the next quotation mark or backslash (which the
    // caller handles); fails on an empty run.
    bool scanNotQuoteCharactersIntoString(std::string* into);

private:
    // The error `code`, with the cursor moved back to `location`.
    fnd::Error failAt(size_t location, PMJSONScannerErrorCode code);
    // Where the run of plain string bytes at the cursor ends.
    size_t plainRunEnd() const;
    // Appends the character of the escape after a backslash; fails with the
    // escape's error code.
    std::optional<PMJSONScannerErrorCode> appendEscape(std::string& text);
    // Four hexadecimal digits as one UTF-16 unit.
    std::optional<char16_t> scanHexUnit();

    bool strictEscapeCodes_ = false;
    std::optional<fnd::Value> nullObject_ = fnd::Value(nullptr);
    PMTextEncoding allowedEncoding_ = PMTextEncoding::None;
    unsigned options_ = 0;
    // Dictionaries and arrays open around the cursor.
    size_t depth_ = 0;
};
