#include "network/HTTPDigest.h"

#include "network/HexString.h"

#include "foundation/StringUtils.h"

#include <openssl/evp.h>

#include <cstdio>

namespace net {

namespace {

struct DigestAlgorithm {
    const EVP_MD* md;
    bool session;
};

std::optional<DigestAlgorithm> digestAlgorithm(const std::map<std::string, std::string>& challenge)
{
    auto found = challenge.find("algorithm");
    std::string name = found == challenge.end() ? "md5" : fnd::lowercaseString(found->second);
    if (name == "md5")
        return DigestAlgorithm{EVP_md5(), false};
    if (name == "md5-sess")
        return DigestAlgorithm{EVP_md5(), true};
    if (name == "sha-256")
        return DigestAlgorithm{EVP_sha256(), false};
    if (name == "sha-256-sess")
        return DigestAlgorithm{EVP_sha256(), true};
    return std::nullopt;
}

std::string hexDigest(const EVP_MD* md, const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, md, nullptr);
    return hexString({digest, length});
}

std::string parameterOf(const std::map<std::string, std::string>& challenge, const std::string& name)
{
    auto found = challenge.find(name);
    return found == challenge.end() ? std::string() : found->second;
}

// "auth" when the server offers it; nothing for the RFC 2069 form; false
// when it offers only qops we do not speak (auth-int needs the body).
std::optional<std::optional<std::string>> chosenQop(const std::map<std::string, std::string>& challenge)
{
    auto found = challenge.find("qop");
    if (found == challenge.end())
        return std::optional<std::string>{};
    std::string_view options = found->second;
    while (!options.empty()) {
        size_t comma = options.find(',');
        if (fnd::trimSpacesAndTabs(options.substr(0, comma)) == "auth")
            return std::optional<std::string>{"auth"};
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return std::nullopt;
}

std::string quoted(const std::string& value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string nonceCountText(unsigned count)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", count);
    return text;
}

}  // namespace

std::optional<std::string> digestResponse(const std::map<std::string, std::string>& challenge,
                                          const DigestRequest& request)
{
    auto algorithm = digestAlgorithm(challenge);
    auto qop = chosenQop(challenge);
    if (!algorithm || !qop)
        return std::nullopt;
    const std::string nonce = parameterOf(challenge, "nonce");
    const std::string realm = parameterOf(challenge, "realm");
    std::string ha1 = hexDigest(algorithm->md, request.username + ":" + realm + ":" + request.password);
    if (algorithm->session)
        ha1 = hexDigest(algorithm->md, ha1 + ":" + nonce + ":" + request.cnonce);
    const std::string ha2 = hexDigest(algorithm->md, request.method + ":" + request.uri);
    if (!*qop)
        return hexDigest(algorithm->md, ha1 + ":" + nonce + ":" + ha2);
    return hexDigest(algorithm->md,
                     ha1 + ":" + nonce + ":" + nonceCountText(request.nonceCount) + ":" + request.cnonce + ":" + **qop +
                         ":" + ha2);
}

std::optional<std::string> digestAuthorization(const std::map<std::string, std::string>& challenge,
                                               const DigestRequest& request)
{
    auto response = digestResponse(challenge, request);
    if (!response)
        return std::nullopt;
    std::string value = "Digest username=" + quoted(request.username) +
        ", realm=" + quoted(parameterOf(challenge, "realm")) + ", nonce=" + quoted(parameterOf(challenge, "nonce")) +
        ", uri=" + quoted(request.uri) + ", response=\"" + *response + "\"";
    if (auto algorithm = challenge.find("algorithm"); algorithm != challenge.end())
        value += ", algorithm=" + algorithm->second;
    if (auto opaque = challenge.find("opaque"); opaque != challenge.end())
        value += ", opaque=" + quoted(opaque->second);
    if (challenge.count("qop"))
        value += ", qop=auth, nc=" + nonceCountText(request.nonceCount) + ", cnonce=" + quoted(request.cnonce);
    return value;
}

}  // namespace net
