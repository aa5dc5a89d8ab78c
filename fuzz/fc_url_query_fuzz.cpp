// Feeds arbitrary bytes to the Facebook client's query parsing and URL
// decoding and the web dialog's callback readers, which read open-URL
// replies and dialog callbacks from outside.
// Every decoded text is valid UTF-8 or the input exactly as written, and
// encoding then decoding gives back any valid text.

#include "FuzzSupport.h"

#include "facebook/core/FCUtility.h"
#include "facebook/dialogs/FCDialogCallback.h"

#include "foundation/Utf16.h"

#include <cstdint>
#include <string_view>

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string decoded = FCUtility::stringByURLDecodingString(text);
    check(decoded == text || fnd::isValidUtf8(decoded), "decoding gives UTF-8 or the text as written");

    for (const auto& [key, value] : FCUtility::dictionaryByParsingURLQueryPart(text)) {
        check(!key.empty() || text.find("&=") != std::string_view::npos || text.starts_with("="),
              "an empty key comes only from a piece starting with '='");
        check(text.find(key) != std::string_view::npos || fnd::isValidUtf8(key), "a key is UTF-8 or as written");
        check(text.find(value) != std::string_view::npos || fnd::isValidUtf8(value), "a value is UTF-8 or as written");
    }

    // The dialog's callback readers: any text, one classification, values
    // that are UTF-8 or a piece of the text as written, a finite expiry.
    FCDialogCallback::classify(text);
    for (std::string_view needle : {"access_token=", "expires_in=", "error_code="}) {
        if (const auto value = FCDialogCallback::valueForKey(text, needle))
            check(text.find(*value) != std::string_view::npos || fnd::isValidUtf8(*value),
                  "a callback value is UTF-8 or as written");
    }
    const fnd::Date now = fnd::Date::fromTimeIntervalSince1970(1.0e9);
    const fnd::Date expiry = FCDialogCallback::expirationDate(text, now);
    check(expiry.timeIntervalSinceReferenceDate() >= now.timeIntervalSinceReferenceDate(),
          "an expiry is never in the past");

    if (fnd::isValidUtf8(text)) {
        const std::string encoded = FCUtility::stringByURLEncodingString(text);
        check(encoded.find_first_of("&=+ ") == std::string::npos, "encoding escapes what separates pairs");
        check(FCUtility::stringByURLDecodingString(encoded) == text, "encoding then decoding gives the text back");
    }
    return 0;
}
