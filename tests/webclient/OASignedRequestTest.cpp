#include "webclient/OCHMAC_SHA1SignatureProvider.h"
#include "webclient/OCMutableURLRequest.h"
#include "webclient/OCParameterAdditions.h"

#include "foundation/Date.h"
#include "foundation/UUID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace oa_signed_request_test {

fnd::URL urlOf(const std::string& text)
{
    auto parsed = fnd::URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(fnd::URL{});
}

// HMAC-SHA1 that remembers the key it was given.
class KeyRecordingProvider : public OCSignatureProviding {
public:
    std::string name() const override { return hmac_.name(); }
    std::string signClearText(std::string_view text, std::string_view secret) const override
    {
        lastSecret = secret;
        return hmac_.signClearText(text, secret);
    }
    mutable std::string lastSecret;

private:
    OCHMAC_SHA1SignatureProvider hmac_;
};

OCMutableURLRequest fixedRequest(const std::string& url, std::optional<OCToken> token = std::nullopt,
                                 std::shared_ptr<OCSignatureProviding> provider = nullptr)
{
    return OCMutableURLRequest(urlOf(url), OCConsumer("k", "s"), std::move(token), "", std::move(provider), "N", "1");
}

TEST(OASignedRequest, SignsThePublishedOAuthCoreExampleExactly)
{
    OCMutableURLRequest request(urlOf("http://photos.example.net/photos?file=vacation.jpg&size=original"),
                                OCConsumer("dpf43f3p2l4k3l03", "kd94hf93k423kf44"),
                                OCToken("nnch734d00sl2jdk", "pfkkdhi9sl3r4s00"), "", nullptr, "kllo9940pd9333jh",
                                "1191242096");
    request.prepare();
    EXPECT_EQ(request.signature(), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
    EXPECT_EQ(request.valueForHTTPHeaderField("Authorization"),
              "OAuth realm=\"\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_token=\"nnch734d00sl2jdk\", "
              "oauth_signature_method=\"HMAC-SHA1\", oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\", "
              "oauth_timestamp=\"1191242096\", oauth_nonce=\"kllo9940pd9333jh\", oauth_version=\"1.0\"");
    // The request as made: ten seconds, no cache, GET.
    EXPECT_EQ(request.timeoutInterval(), 10.0);
    EXPECT_EQ(request.cachePolicy(), net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(request.HTTPMethod(), "GET");
}

TEST(OASignedRequest, WithoutTokenTheKeyEndsInAmpersandAndSecretsAreEscaped)
{
    auto provider = std::make_shared<KeyRecordingProvider>();
    OCMutableURLRequest request(urlOf("http://a.test/x"), OCConsumer("k", "a&b%c"), std::nullopt, "", provider, "N",
                                "1");
    request.prepare();
    EXPECT_EQ(provider->lastSecret, "a%26b%25c&");
    EXPECT_EQ(request.signature(), "4m3xciLutcLp979ioeVyKdp0Dv4=");
    const std::string header = *request.valueForHTTPHeaderField("Authorization");
    EXPECT_EQ(header.find("oauth_token"), std::string::npos) << header;
    EXPECT_EQ(request._signatureBaseString().find("oauth_token"), std::string::npos);
    EXPECT_EQ(header.rfind("OAuth realm=\"\", ", 0), 0u) << header;

    // Nonce and timestamp are fixed: preparing again changes nothing, and
    // the header stays one field.
    request.prepare();
    EXPECT_EQ(request.valueForHTTPHeaderField("Authorization"), header);
    EXPECT_EQ(std::count_if(request.allHTTPHeaderFields().all().begin(), request.allHTTPHeaderFields().all().end(),
                            [](const auto& field) { return field.first == "Authorization"; }),
              1);
}

TEST(OASignedRequest, PairsSortByNameThenValueAndPrefixesFirst)
{
    EXPECT_TRUE(OCMutableURLRequest::normalize("a=2", "ab=1"));
    EXPECT_FALSE(OCMutableURLRequest::normalize("ab=1", "a=2"));
    EXPECT_TRUE(OCMutableURLRequest::normalize("a=1", "a=2"));
    EXPECT_FALSE(OCMutableURLRequest::normalize("a=2", "a=1"));

    auto request = fixedRequest("http://a.test/x?ab=1&a=2&a=1");
    EXPECT_EQ(request._signatureBaseString(),
              "GET&http%3A%2F%2Fa.test%2Fx&a%3D1%26a%3D2%26ab%3D1%26oauth_consumer_key%3Dk%26oauth_nonce%3DN%26"
              "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1%26oauth_version%3D1.0");
}

TEST(OASignedRequest, SignsTheQueryOfAGetTheBodyOfAPostAndNoMultipartFields)
{
    auto post = fixedRequest("http://a.test/x?q=1");
    post.setHTTPMethod("POST");
    setParameters(post, {OCRequestParameter("a", "c&d")});
    const std::string base = post._signatureBaseString();
    EXPECT_EQ(base.rfind("POST&http%3A%2F%2Fa.test%2Fx&", 0), 0u) << base;
    EXPECT_NE(base.find("a%3Dc%2526d"), std::string::npos) << base;
    EXPECT_EQ(base.find("q%3D1"), std::string::npos) << base;

    // The photo post: fields signed, then the body made multipart without
    // a new prepare; a later prepare leaves the fields out.
    auto photo = fixedRequest("http://a.test/post", OCToken("t", "ts"));
    photo.setHTTPMethod("POST");
    setParameters(photo, {OCRequestParameter("caption", "x")});
    EXPECT_NE(photo._signatureBaseString().find("caption%3Dx"), std::string::npos);
    attachFileWithName(photo, "data", "p.jpg", "image/jpeg", fnd::Data{'J'});
    EXPECT_EQ(photo._signatureBaseString().find("caption"), std::string::npos);
}

TEST(OASignedRequest, TokenEntriesGoToHeaderAndBaseStringButRequestParametersOnlyToTheBase)
{
    OCToken token("tok", "sec");
    token.setVerifier("ver");
    auto request = fixedRequest("http://a.test/x?p=1", token);
    request.prepare();
    const std::string header = *request.valueForHTTPHeaderField("Authorization");
    EXPECT_NE(header.find("oauth_token=\"tok\", oauth_verifier=\"ver\", oauth_signature_method"), std::string::npos)
        << header;
    EXPECT_EQ(header.find(" p="), std::string::npos) << header;
    EXPECT_NE(request._signatureBaseString().find("oauth_verifier%3Dver"), std::string::npos);
}

TEST(OASignedRequest, GeneratedNonceAndTimestampAreFreshAndNow)
{
    OCMutableURLRequest first(urlOf("http://a.test/"), OCConsumer("k", "s"));
    OCMutableURLRequest second(urlOf("http://a.test/"), OCConsumer("k", "s"));
    EXPECT_EQ(first.nonce().size(), 36u);
    EXPECT_NE(first.nonce(), second.nonce());
    EXPECT_EQ(first.nonce(), fnd::UUID::fromString(first.nonce())->UUIDString());  // upper-case form
    const double now = fnd::Date::now().timeIntervalSince1970();
    EXPECT_NEAR(std::stod(first.timestamp()), now, 2.0);
    EXPECT_EQ(first.timestamp().find('.'), std::string::npos);
}

}  // namespace oa_signed_request_test
