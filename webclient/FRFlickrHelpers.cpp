#include "webclient/FRFlickrHelpers.h"

#include "webclient/OCHMAC_SHA1SignatureProvider.h"

#include "webclient/SHA1.h"

#include "foundation/StringUtils.h"
#include "foundation/URL.h"
#include "foundation/UUID.h"

#include <openssl/evp.h>

namespace {

// What a URL may hold unescaped besides the unreserved characters (RFC 3986
// reserved characters).
constexpr std::string_view kURLReservedCharacters = "!*'();:@&=+$,/?#[]";

}  // namespace

std::string FRMD5HexStringFromNSString(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

std::string FREscapedURLStringFromNSString(std::string_view text)
{
    return FREscapedURLStringFromNSStringWithExtraEscapedChars(text, "&");
}

std::string FREscapedURLStringFromNSStringWithExtraEscapedChars(std::string_view text,
                                                                std::string_view extraEscapedCharacters)
{
    std::string kept;
    for (char c : kURLReservedCharacters) {
        if (extraEscapedCharacters.find(c) == std::string_view::npos)
            kept += c;
    }
    std::string escaped = fnd::percentEncode(text, kept);
    if (extraEscapedCharacters.find('~') == std::string_view::npos)
        return escaped;
    // "~" is unreserved, so the encoder keeps it; escape it when asked to.
    return fnd::replaceOccurrences(escaped, "~", "%7E");
}

std::string FRGenerateUUIDString() { return fnd::newUUIDString(); }

std::string FRHMACSha1Base64(std::string_view key, std::string_view text)
{
    return OCHMAC_SHA1SignatureProvider().signClearText(text, key);
}

std::array<uint8_t, 20> FRSha1(const std::vector<uint8_t>& data)
{
    SHA1Context context;
    SHA1Init(&context);
    SHA1UpdateLarge(&context, data.data(), data.size());
    std::array<uint8_t, 20> digest{};
    SHA1Final(digest.data(), &context);
    return digest;
}

std::optional<std::map<std::string, std::string>> FRExtractURLQueryParameter(std::string_view query)
{
    if (query.empty())
        return std::nullopt;
    std::map<std::string, std::string> parameters;
    for (const std::string& part : fnd::componentsSeparatedByString(query, "&")) {
        auto pieces = fnd::componentsSeparatedByString(part, "=");
        if (pieces.size() != 2)
            return std::nullopt;
        parameters[pieces[0]] = pieces[1];
    }
    return parameters;
}
