#include "network/NTLMHash.h"

#include "foundation/Utf16.h"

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
    return fnd::encodeUtf16(utf8, fnd::ByteOrder::LittleEndian, false);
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
