#include "network/HTTPAuthentication.h"

#include "network/HTTPDigest.h"
#include "network/HexString.h"
#include "network/NTLMMessages.h"
#include "network/NetworkErrors.h"

#include "foundation/Base64.h"

#include "foundation/StringUtils.h"

#include <openssl/rand.h>

#include <array>
#include <chrono>

namespace net {

namespace {

// Splits at commas outside quoted strings.
std::vector<std::string_view> topLevelItems(std::string_view text)
{
    std::vector<std::string_view> items;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (quoted && text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && text[i] == ',') {
            items.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    items.push_back(text.substr(start));
    return items;
}

std::string unquote(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

// "name=value" as a parameter; nothing when it is not one.
std::optional<std::pair<std::string, std::string>> parameter(std::string_view item)
{
    size_t equals = item.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return std::nullopt;
    std::string_view name = fnd::trimSpacesAndTabs(item.substr(0, equals));
    if (name.empty() || name.find_first_of(" \t\"") != std::string_view::npos)
        return std::nullopt;
    return std::pair{fnd::lowercaseString(name), unquote(fnd::trimSpacesAndTabs(item.substr(equals + 1)))};
}

std::string clientNonce()
{
    uint8_t bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    return hexString(bytes);
}

constexpr std::array<const char*, 3> kPreference = {HTTPAuthentication::kSchemeNTLM, HTTPAuthentication::kSchemeDigest,
                                                    HTTPAuthentication::kSchemeBasic};

}  // namespace

std::vector<HTTPAuthentication::Challenge> HTTPAuthentication::parseChallenges(const std::vector<std::string>& values)
{
    std::vector<Challenge> challenges;
    for (const auto& value : values) {
        for (auto rawItem : topLevelItems(value)) {
            std::string_view item = fnd::trimSpacesAndTabs(rawItem);
            if (item.empty())
                continue;
            size_t space = item.find_first_of(" \t");
            std::string_view first = item.substr(0, space);
            // A first word with "=" continues the current challenge's parameters.
            if (first.find('=') != std::string_view::npos) {
                if (auto param = parameter(item); param && !challenges.empty())
                    challenges.back().params.insert(*param);
                continue;
            }
            Challenge& challenge = challenges.emplace_back();
            challenge.scheme = std::string(first);
            if (space == std::string_view::npos)
                continue;
            // After the scheme: a parameter, or token68 data (which may end in "=" padding only).
            std::string_view rest = fnd::trimSpacesAndTabs(item.substr(space));
            size_t equals = rest.find('=');
            bool token68 =
                equals == std::string_view::npos || rest.find_first_not_of('=', equals) == std::string_view::npos;
            auto param = token68 ? std::nullopt : parameter(rest);
            if (param)
                challenge.params.insert(*param);
            else
                challenge.token68 = std::string(rest);
        }
    }
    return challenges;
}

std::optional<HTTPAuthentication> HTTPAuthentication::fromResponse(const HTTPMessage& response)
{
    int status = response.statusCode();
    if (status != 401 && status != 407)
        return std::nullopt;
    bool proxy = status == 407;
    auto challenges =
        parseChallenges(response.headerFields().values(proxy ? "Proxy-Authenticate" : "WWW-Authenticate"));
    if (challenges.empty())
        return std::nullopt;
    for (const char* preferred : kPreference) {
        for (auto& challenge : challenges) {
            if (fnd::caseInsensitiveCompare(challenge.scheme, preferred) == 0) {
                challenge.scheme = preferred;
                return HTTPAuthentication(proxy, std::move(challenge), std::nullopt);
            }
        }
    }
    auto reason = fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedAuthenticationScheme,
                                   "unsupported authentication scheme " + challenges.front().scheme);
    return HTTPAuthentication(proxy, std::move(challenges.front()), std::move(reason));
}

HTTPAuthentication::HTTPAuthentication(bool proxy, Challenge challenge, std::optional<fnd::Error> invalidReason)
    : proxy_(proxy), challenge_(std::move(challenge)), invalidReason_(std::move(invalidReason))
{
    if (auto found = challenge_.params.find("realm"); found != challenge_.params.end())
        realm_ = found->second;
}

bool HTTPAuthentication::requiresAccountDomain() const { return isValid() && challenge_.scheme == kSchemeNTLM; }

bool HTTPAuthentication::requiresUsernameAndPassword() const { return isValid(); }

bool HTTPAuthentication::applyCredentials(const HTTPCredentials& credentials, HTTPMessage& request)
{
    if (!isValid())
        return false;
    std::optional<std::string> value;
    if (challenge_.scheme == kSchemeBasic) {
        const std::string pair = credentials.username + ":" + credentials.password;
        value = "Basic " + fnd::Base64::encode({reinterpret_cast<const uint8_t*>(pair.data()), pair.size()});
    } else if (challenge_.scheme == kSchemeNTLM) {
        value = ntlmAnswer(credentials);
    } else if (challenge_.scheme == kSchemeDigest) {
        value = digestAuthorization(challenge_.params,
                                    DigestRequest{credentials.username, credentials.password, request.method(),
                                                  request.url().pathAndQuery(), clientNonce(), ++nonceCount_});
    }
    if (!value)
        return false;
    request.setHeaderField(proxy_ ? "Proxy-Authorization" : "Authorization", std::move(*value));
    credentialsSent_ = true;
    return true;
}

// Before the server's challenge message: the negotiate message; after it,
// the authenticate message that proves the password.
std::optional<std::string> HTTPAuthentication::ntlmAnswer(const HTTPCredentials& credentials)
{
    if (!credentials.domain)
        return std::nullopt;
    std::vector<uint8_t> message;
    if (!ntlmChallenge_) {
        message = ntlmNegotiateMessage();
    } else {
        auto challenge = readNTLMChallengeMessage(*ntlmChallenge_);
        if (!challenge)
            return std::nullopt;
        NTLMAuthenticateInput input{credentials.username, credentials.password, *credentials.domain, {}, 0};
        RAND_bytes(input.clientChallenge.data(), static_cast<int>(input.clientChallenge.size()));
        // FILETIME counts 100 ns from 1601; the Unix epoch is 11644473600 s later.
        const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
        input.time =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since1970).count()) * 10 +
            116444736000000000ULL;
        auto authenticate = ntlmAuthenticateMessage(*challenge, input);
        if (!authenticate)
            return std::nullopt;
        message = std::move(*authenticate);
        ntlmAuthenticateSent_ = true;
    }
    return "NTLM " + fnd::Base64::encode(message);
}

void HTTPAuthentication::readResponse(const HTTPMessage& response)
{
    if (!credentialsSent_ || !isValid())
        return;
    auto renewed = fromResponse(response);
    if (!renewed || renewed->proxy_ != proxy_)
        return;
    credentialsSent_ = false;
    if (challenge_.scheme == kSchemeNTLM && renewed->scheme() == kSchemeNTLM && !ntlmAuthenticateSent_) {
        // The answer to our negotiate message: the server's challenge, which
        // the next request answers.
        auto bytes = fnd::Base64::decode(renewed->challenge_.token68);
        if (bytes && readNTLMChallengeMessage(*bytes)) {
            ntlmChallenge_ = std::vector<uint8_t>(bytes->begin(), bytes->end());
            return;
        }
    }
    if (renewed->scheme() == kSchemeDigest && challenge_.scheme == kSchemeDigest) {
        auto stale = renewed->challenge_.params.find("stale");
        if (stale != renewed->challenge_.params.end() && fnd::caseInsensitiveCompare(stale->second, "true") == 0) {
            challenge_ = std::move(renewed->challenge_);
            nonceCount_ = 0;
            return;
        }
    }
    invalidReason_ = fnd::Error::make(kHTTPStreamErrorDomain, kHTTPErrorBadPassword,
                                      "the " + challenge_.scheme + " credentials were refused");
}

}  // namespace net
