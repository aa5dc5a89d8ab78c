#include "PromoboardSDK/service/PMStringUtils.h"

#include "PromoboardSDK/json/PMJSONSerializer.h"

#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"
#include "PromoboardSDK/service/PMSDKSharedUDID.h"

#include "foundation/DateFormatter.h"
#include "foundation/StringFormat.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>

namespace {

constexpr std::array<std::string_view, 4> kLineBreakTags = {"<br>", "<BR>", "<br />", "<BR />"};

// The longest address the mail standards allow; a longer text is no address,
// and the regular expression's matcher recurses per character.
constexpr size_t kMaxEmailLength = 254;

std::string digestHex(const unsigned char* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

}  // namespace

std::string PMStringUtils::PMMD5Hash(std::string_view text)
{
    // The digest has always been taken of the text as a C string.
    text = text.substr(0, text.find('\0'));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return digestHex(digest, length);
}

std::string PMStringUtils::PMUDID() { return PMSDKSharedUDID::value(fnd::UserDefaults::standard()); }

std::string PMStringUtils::getTimeZone()
{
    const int seconds = fnd::DateFormatter::TimeZone::local().secondsFromGMT(fnd::Date::now());
    return fnd::format("%i", seconds / 3600);
}

std::string PMStringUtils::replaceSpecialKeysWithValues(std::string_view text)
{
    return replaceSpecialKeysWithValues(text, fnd::UserDefaults::standard());
}

std::string PMStringUtils::replaceSpecialKeysWithValues(std::string_view text, fnd::UserDefaults& defaults)
{
    // Each value is worked out only when its placeholder is there: the
    // identifier may walk the shared slots the first time.
    using Source = std::string (*)(fnd::UserDefaults&);
    const auto identifier = [](fnd::UserDefaults& d) { return PMSDKSharedUDID::value(d); };
    const std::pair<std::string_view, Source> placeholders[] = {
        {"[UDID]", identifier},
        {"[HUDID]", [](fnd::UserDefaults& d) { return PMSDKDeviceIntrospection::hashedUDID(d); }},
        {"[OUDID]", identifier},
        {"[NUDID]", identifier},
        {"[APPV]", [](fnd::UserDefaults&) { return PMSDKDeviceIntrospection::appVersion(); }},
        {"[USERLOCALE]", [](fnd::UserDefaults&) { return PMSDKDeviceIntrospection::userLocaleLang(); }},
        {"[DEVICEMODEL]", [](fnd::UserDefaults&) { return PMSDKDeviceIntrospection::deviceModel(); }},
        {"[OSVERSION]", [](fnd::UserDefaults&) { return PMSDKDeviceIntrospection::osVersion(); }},
        {"[TZ]", [](fnd::UserDefaults&) { return getTimeZone(); }},
        {"[UID_ADVERTISING]", identifier},
        {"[UID_VENDOR]", identifier},
    };
    std::string result(text);
    for (const auto& [placeholder, source] : placeholders) {
        if (fnd::containsString(result, placeholder))
            result = fnd::replaceOccurrences(result, placeholder, source(defaults));
    }
    // The host's own pairs; only texts replace (a number or a list has no
    // agreed text form in a URL).
    const fnd::Value pairs = PMSDKConfig::sharedInstance().customKeyValuePairs();
    for (const auto& [key, value] : pairs.dictionaryValue()) {
        if (value.isString())
            result = fnd::replaceOccurrences(result, "[" + key + "]", value.string());
    }
    return result;
}

std::string PMStringUtils::removeLineBreaks(std::string_view text)
{
    std::string result(text);
    for (std::string_view tag : kLineBreakTags)
        result = fnd::replaceOccurrences(result, tag, " ");
    return result;
}

std::string PMStringUtils::getTextUpToFirstLineBreak(std::string_view text)
{
    std::string marked(text);
    for (std::string_view tag : kLineBreakTags)
        marked = fnd::replaceOccurrences(marked, tag, std::string_view("\0", 1));
    for (const std::string& piece : fnd::componentsSeparatedByString(marked, std::string_view("\0", 1))) {
        if (!piece.empty())
            return piece;
    }
    return {};
}

fnd::Date PMStringUtils::UTCTimeNowDate()
{
    return fnd::Date::fromTimeIntervalSince1970(std::floor(fnd::Date::now().timeIntervalSince1970()));
}

double PMStringUtils::UTCTimeNowDouble() { return UTCTimeNowDate().timeIntervalSince1970(); }

std::string PMStringUtils::UTCTimeNow() { return fnd::format("%.f", UTCTimeNowDouble()); }

std::string PMStringUtils::UTCTimeNowMinus(int minutes)
{
    return fnd::format("%.f", UTCTimeNowDouble() - 60.0 * minutes);
}

std::string PMStringUtils::getUTCFromDate(fnd::Date date)
{
    return fnd::DateFormatter("yyyy-MM-dd HH:mm:ss", fnd::DateFormatter::TimeZone::utc()).stringFromDate(date);
}

std::string PMStringUtils::getStringFromString(std::string_view url, const fnd::Value& parameters)
{
    std::string key(url);
    for (const auto& [name, value] : parameters.dictionaryValue())
        key += "_" + name + "_" + fnd::objectDescription(value);
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

std::string PMStringUtils::getJSONstringFromDictionary(const fnd::Value::Dictionary& dictionary)
{
    return getJSONstringFromObject(fnd::Value(dictionary));
}

std::string PMStringUtils::getJSONstringFromArray(const fnd::Value::Array& array)
{
    return getJSONstringFromObject(fnd::Value(array));
}

std::string PMStringUtils::getJSONstringFromObject(const fnd::Value& object)
{
    auto written = PMJSONSerializer::serializer().serializeObject(object);
    if (!written.ok())
        return {};
    return std::string(written->begin(), written->end());
}

bool PMStringUtils::isJSON(std::string_view text) { return !text.empty() && text.front() == '{' && text.back() == '}'; }

bool PMStringUtils::isValidEmail(std::string_view text)
{
    if (text.size() > kMaxEmailLength)
        return false;
    static const std::regex kEmail("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
    return std::regex_match(text.begin(), text.end(), kEmail);
}
