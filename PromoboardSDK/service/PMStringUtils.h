#pragma once

#include "foundation/Date.h"
#include "foundation/Value.h"

#include <string>
#include <string_view>

namespace fnd {
class UserDefaults;
}

// Text helpers of the promotion client: digests, the placeholders of its
// URLs and texts, time stamps, the request layer's cache-key text and the
// substitution with which its service scrambles the application-handler field.
class PMStringUtils {
public:
    // The scrambler's alphabets: 92 distinct printable ASCII characters each,
    // percent-encoded, the second a permutation of the first. They are the
    // service's; without them (or with a malformed pair, logged once) every
    // character unscrambles to a blank.
    static constexpr std::string_view kScramblerAlphabet1Setting = "promotion_scrambler_alphabet_1";
    static constexpr std::string_view kScramblerAlphabet2Setting = "promotion_scrambler_alphabet_2";
    static constexpr size_t kScramblerAlphabetLength = 92;

    // The MD5 digest of the text's bytes up to its first zero byte, as 32
    // lower-case hexadecimal digits.
    static std::string PMMD5Hash(std::string_view text);
    // The shared device identifier (of the standard defaults).
    static std::string PMUDID();
    // The local zone's offset from GMT in whole hours, cut toward zero ("5"
    // at +5:30, "-3" at -3:30).
    static std::string getTimeZone();
    // The text with "[UDID]", "[HUDID]", "[APPV]", ... and the host's own
    // "[key]" placeholders replaced (see the .cpp for the order).
    static std::string replaceSpecialKeysWithValues(std::string_view text);
    static std::string replaceSpecialKeysWithValues(std::string_view text, fnd::UserDefaults& defaults);
    // Every "<br>", "<BR>", "<br />" and "<BR />" as one blank.
    static std::string removeLineBreaks(std::string_view text);
    // The first non-empty piece between those break tags, else "".
    static std::string getTextUpToFirstLineBreak(std::string_view text);

    // "Now" in whole seconds since 1970: as "%.f" text, as a date, as a
    // number; and minus some minutes, as text.
    static std::string UTCTimeNow();
    static fnd::Date UTCTimeNowDate();
    static double UTCTimeNowDouble();
    static std::string UTCTimeNowMinus(int minutes);
    // "yyyy-MM-dd HH:mm:ss" in UTC.
    static std::string getUTCFromDate(fnd::Date date);

    // The request layer's cache-key text: the URL, then "_key_value" for each
    // parameter in the dictionary's key order, with every blank made "_".
    static std::string getStringFromString(std::string_view url, const fnd::Value& parameters);

    // The value as compact JSON text (PMJSONSerializer); "" when it cannot
    // be written (a date, NaN).
    static std::string getJSONstringFromDictionary(const fnd::Value::Dictionary& dictionary);
    static std::string getJSONstringFromArray(const fnd::Value::Array& array);
    static std::string getJSONstringFromObject(const fnd::Value& object);

    // A JSON object's text: not empty, starting with "{" and ending with "}".
    static bool isJSON(std::string_view text);
    static bool isValidEmail(std::string_view text);

    // The service's substitution. Backward (forward = false): the first
    // character (a version digit) is dropped, the rest Base64-decoded when
    // asked, and each character mapped back; forward: each character mapped,
    // Base64-encoded when asked, and the version put in front. Characters
    // outside the alphabet come out as blanks.
    static std::string scrbl(std::string_view text, bool forward, bool base64, int version);
    // Builds the substitution tables from the settings, once.
    static void scrblInit();
    // Forgets the tables, so that the next use reads the settings again (tests).
    static void resetScramblerForTesting();
};
