#include "webclient/OCMutableURLRequest.h"

#include "webclient/OCHMAC_SHA1SignatureProvider.h"
#include "webclient/OCParameterAdditions.h"
#include "webclient/OCURLEncodingAdditions.h"

#include "foundation/Date.h"
#include "foundation/StringUtils.h"
#include "foundation/UUID.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::string authorizationHeaderPart(std::string_view name, std::string_view value)
{
    return std::string(name) + "=\"" + std::string(value) + "\"";
}

std::pair<std::string_view, std::string_view> splitSignaturePair(std::string_view pair)
{
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return {pair, {}};
    return {pair.substr(0, equals), pair.substr(equals + 1)};
}

}  // namespace

OCMutableURLRequest::OCMutableURLRequest(fnd::URL url, OCConsumer consumer, std::optional<OCToken> token,
                                         std::string realm, std::shared_ptr<OCSignatureProviding> signatureProvider)
    : net::URLRequest(std::move(url), net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kTimeoutInterval),
      consumer_(std::move(consumer)), token_(token.value_or(OCToken())), realm_(std::move(realm)),
      signatureProvider_(signatureProvider ? std::move(signatureProvider)
                                           : std::make_shared<OCHMAC_SHA1SignatureProvider>()),
      nonce_(_generateNonce()), timestamp_(_generateTimestamp())
{
}

OCMutableURLRequest::OCMutableURLRequest(fnd::URL url, OCConsumer consumer, std::optional<OCToken> token,
                                         std::string realm, std::shared_ptr<OCSignatureProviding> signatureProvider,
                                         std::string nonce, std::string timestamp)
    : OCMutableURLRequest(std::move(url), std::move(consumer), std::move(token), std::move(realm),
                          std::move(signatureProvider))
{
    nonce_ = std::move(nonce);
    timestamp_ = std::move(timestamp);
}

std::string OCMutableURLRequest::_generateTimestamp()
{
    return std::to_string(static_cast<long>(std::floor(fnd::Date::now().timeIntervalSince1970())));
}

std::string OCMutableURLRequest::_generateNonce() { return fnd::UUID::create().UUIDString(); }

bool OCMutableURLRequest::normalize(const std::string& pair1, const std::string& pair2)
{
    const auto [name1, value1] = splitSignaturePair(pair1);
    const auto [name2, value2] = splitSignaturePair(pair2);
    if (name1 != name2)
        return name1 < name2;
    return value1 < value2;
}

std::string OCMutableURLRequest::_signatureBaseString() const
{
    std::vector<std::string> pairs = {
        "oauth_consumer_key=" + encodedURLParameterString(consumer_.key()),
        "oauth_signature_method=" + encodedURLParameterString(signatureProvider_->name()),
        "oauth_timestamp=" + encodedURLParameterString(timestamp_),
        "oauth_nonce=" + encodedURLParameterString(nonce_),
        "oauth_version=1.0",
    };
    for (const auto& [name, value] : token_.parameters())
        pairs.push_back(name + "=" + encodedURLParameterString(value));
    // A multipart body is signed without its fields: the service cannot
    // read them back for its own check.
    if (!isMultipart(*this))
        for (const OCRequestParameter& parameter : parameters(*this).value_or(std::vector<OCRequestParameter>{}))
            pairs.push_back(parameter.URLEncodedNameValuePair());
    std::sort(pairs.begin(), pairs.end(), normalize);

    const std::string urlWithoutQuery = url() ? URLStringWithoutQuery(url()->absoluteString()) : std::string();
    return HTTPMethod() + "&" + encodedURLParameterString(urlWithoutQuery) + "&" +
        encodedURLString(fnd::componentsJoinedByString(pairs, "&"));
}

void OCMutableURLRequest::prepare()
{
    const std::string key =
        encodedURLParameterString(consumer_.secret()) + "&" + encodedURLParameterString(token_.secret());
    signature_ = signatureProvider_->signClearText(_signatureBaseString(), key);

    std::vector<std::string> parts = {
        authorizationHeaderPart("realm", encodedURLParameterString(realm_)),
        authorizationHeaderPart("oauth_consumer_key", encodedURLParameterString(consumer_.key())),
    };
    for (const auto& [name, value] : token_.parameters())
        parts.push_back(authorizationHeaderPart(name, encodedURLParameterString(value)));
    parts.push_back(
        authorizationHeaderPart("oauth_signature_method", encodedURLParameterString(signatureProvider_->name())));
    parts.push_back(authorizationHeaderPart("oauth_signature", encodedURLParameterString(signature_)));
    parts.push_back(authorizationHeaderPart("oauth_timestamp", timestamp_));
    parts.push_back(authorizationHeaderPart("oauth_nonce", nonce_));
    parts.push_back(authorizationHeaderPart("oauth_version", "1.0"));
    setValueForHTTPHeaderField("OAuth " + fnd::componentsJoinedByString(parts, ", "), "Authorization");
}
