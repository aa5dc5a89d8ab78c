#include "network/NTLMHash.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

namespace net {

namespace {

// The private context with the default and legacy providers, made once; a
// null md when the legacy provider is not installed.
EVP_MD* legacyMD4()
{
    static EVP_MD* md = [] {
        OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
        if (!context)
            return static_cast<EVP_MD*>(nullptr);
        if (!OSSL_PROVIDER_load(context, "default") || !OSSL_PROVIDER_load(context, "legacy"))
            return static_cast<EVP_MD*>(nullptr);
        return EVP_MD_fetch(context, "MD4", nullptr);
    }();
    return md;
}

// Code points of UTF-8 text; a malformed byte counts as U+FFFD.
std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6       ? 2
            : (lead >> 4) == 0xe       ? 3
            : (lead >> 3) == 0x1e      ? 4
                                       : 0;
        if (length == 0 || i + length > text.size()) {
            points.push_back(0xfffd);
            ++i;
            continue;
        }
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        points.push_back(point);
        i += length;
    }
    return points;
}

std::string upperASCII(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

std::optional<NTLMDigest> md4(std::span<const uint8_t> bytes)
{
    EVP_MD* md = legacyMD4();
    if (!md)
        return std::nullopt;
    NTLMDigest digest{};
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, md, nullptr) || length != digest.size())
        return std::nullopt;
    return digest;
}

NTLMDigest hmacMD5(std::span<const uint8_t> key, std::span<const uint8_t> bytes)
{
    NTLMDigest digest{};
    unsigned int length = 0;
    HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()), bytes.data(), bytes.size(), digest.data(), &length);
    return digest;
}

std::vector<uint8_t> ntlmUnicode(std::string_view utf8)
{
    std::vector<uint8_t> out;
    auto unit = [&out](char32_t value) {
        out.push_back(static_cast<uint8_t>(value & 0xff));
        out.push_back(static_cast<uint8_t>(value >> 8));
    };
    for (char32_t point : codePoints(utf8)) {
        if (point >= 0x10000) {
            point -= 0x10000;
            unit(0xd800 + (point >> 10));
            unit(0xdc00 + (point & 0x3ff));
        } else {
            unit(point);
        }
    }
    return out;
}

std::optional<NTLMDigest> ntowfv1(std::string_view password) { return md4(ntlmUnicode(password)); }

std::optional<NTLMDigest> ntowfv2(std::string_view user, std::string_view domain, std::string_view password)
{
    auto key = ntowfv1(password);
    if (!key)
        return std::nullopt;
    return hmacMD5(*key, ntlmUnicode(upperASCII(user) + std::string(domain)));
}

}  // namespace net
