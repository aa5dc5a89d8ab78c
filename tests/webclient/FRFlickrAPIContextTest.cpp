#include "webclient/FRFlickrAPIContext.h"
#include "webclient/FRFlickrHelpers.h"

#include "foundation/UUID.h"
#include "support/LogCapture.h"
#include "support/SettingsFile.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kKey = "9a0554259914a86fb9e7eb014e4e5d52";
constexpr const char* kSecret = "000005fab4534d05";

using Pairs = std::vector<FRFlickrAPIContext::Pair>;

std::vector<std::string> namesOf(const Pairs& pairs)
{
    std::vector<std::string> names;
    for (const auto& pair : pairs)
        names.push_back(pair.first);
    return names;
}

class FRFlickrAPIContextTest : public testing::Test {
protected:
    void SetUp() override { testing_support::writeSettingsFile(""); }
    FRFlickrAPIContext context{kKey, kSecret};
};

TEST_F(FRFlickrAPIContextTest, TheSignInURLIsSignedWithTheSecret)
{
    auto url = context.loginURLFromFrobDictionary(nullptr, "write");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(),
              "https://www.flickr.com/services/auth/?api_key=" + std::string(kKey) +
                  "&perms=write&api_sig=a02506b31c1cd46c2e0b6380fb94eb3d");

    const fnd::Value frob = fnd::Value::dictionary({{"frob", fnd::Value::dictionary({{"_text", "F1"}})}});
    auto withFrob = context.loginURLFromFrobDictionary(&frob, "read");
    ASSERT_TRUE(withFrob);
    EXPECT_EQ(withFrob->query(),
              "api_key=" + std::string(kKey) + "&frob=F1&perms=read&api_sig=" +
                  FRMD5HexStringFromNSString(std::string(kSecret) + "api_key" + kKey + "frobF1permsread"));
}

TEST_F(FRFlickrAPIContextTest, PairsAreSortedByCodeUnitEscapedInTheQueryAndSignedUnescaped)
{
    const Pairs sorted = context.signedArgumentComponentsFromArguments({{"a", "1"}, {"Z", "2"}}, false);
    EXPECT_EQ(namesOf(sorted), (std::vector<std::string>{"Z", "a", "api_key", "api_sig"}));
    EXPECT_EQ(sorted.back().second, FRMD5HexStringFromNSString(std::string(kSecret) + "Z2a1api_key" + kKey));

    const std::string signature = FRMD5HexStringFromNSString(std::string(kSecret) + "api_key" + kKey + "xa b&c");
    EXPECT_EQ(context.signedQueryFromArguments({{"x", "a b&c"}}),
              "api_key=" + std::string(kKey) + "&x=a%20b%26c&api_sig=" + signature);
    EXPECT_EQ(context.signedArgumentComponentsFromArguments({{"x", "a b&c"}}, false)[1].second, "a b&c");

    // No token, no "auth_token"; with one, it is signed like the others.
    const Pairs token =
        context.signedArgumentComponentsFromArguments({{"method", "flickr.auth.getToken"}, {"frob", "F"}}, true);
    EXPECT_EQ(namesOf(token), (std::vector<std::string>{"api_key", "frob", "method", "api_sig"}));
    EXPECT_EQ(token.back().second,
              FRMD5HexStringFromNSString(std::string(kSecret) + "api_key" + kKey + "frobFmethodflickr.auth.getToken"));
    context.setAuthToken("TOK");
    const Pairs withToken = context.signedArgumentComponentsFromArguments({}, false);
    EXPECT_EQ(namesOf(withToken), (std::vector<std::string>{"api_key", "auth_token", "api_sig"}));
    EXPECT_EQ(withToken.back().second,
              FRMD5HexStringFromNSString(std::string(kSecret) + "api_key" + kKey + "auth_tokenTOK"));
}

TEST_F(FRFlickrAPIContextTest, EndpointsComeFromTheSettingsWithSignedOnesOverHTTPS)
{
    EXPECT_EQ(context.RESTAPIEndpoint(), "https://api.flickr.com/services/rest/");
    EXPECT_EQ(context.authEndpoint(), "https://www.flickr.com/services/auth/");
    EXPECT_EQ(context.uploadEndpoint(), "https://api.flickr.com/services/upload/");
    EXPECT_EQ(context.webRoot(), "https://www.flickr.com");
    EXPECT_EQ(context.photoSource(), "http://static.flickr.com/");
    EXPECT_EQ(context.photoWebPageSource(), "http://www.flickr.com/photos/");
    context.setPhotoSource("https://elsewhere.test/");
    context.setPhotoWebPageSource("ftp://elsewhere.test/");
    EXPECT_EQ(context.photoSource(), "http://static.flickr.com/");
    EXPECT_EQ(context.photoWebPageSource(), "http://www.flickr.com/photos/");

    testing_support::writeSettingsFile("flickr_rest_endpoint = https://127.0.0.1:9/rest/\n"
                                       "flickr_photo_source = http://photos.test/\n"
                                       "flickr_web_root = https://web.test\n");
    FRFlickrAPIContext configured(kKey, kSecret);
    EXPECT_EQ(configured.RESTAPIEndpoint(), "https://127.0.0.1:9/rest/");
    EXPECT_EQ(configured.photoSource(), "http://photos.test/");
    EXPECT_EQ(configured.webRoot(), "https://web.test");
    auto authorize = configured.userAuthorizationURLWithRequestToken("T", "write");
    ASSERT_TRUE(authorize);
    EXPECT_EQ(authorize->absoluteString(), "https://web.test/services/oauth/authorize?oauth_token=T&perms=write");
    testing_support::writeSettingsFile("");
}

TEST_F(FRFlickrAPIContextTest, PhotoURLsNeedServerIdAndSecret)
{
    const fnd::Value photo =
        fnd::Value::dictionary({{"farm", "5"}, {"server", "1"}, {"id", "2"}, {"secret", "s"}, {"owner", "o"}});
    EXPECT_EQ(context.photoSourceURLFromDictionary(photo, "m")->absoluteString(),
              "http://farm5.static.flickr.com/1/2_s_m.jpg");
    EXPECT_EQ(context.photoSourceURLFromDictionary(photo, std::nullopt)->absoluteString(),
              "http://farm5.static.flickr.com/1/2_s.jpg");
    EXPECT_EQ(context.photoWebPageURLFromDictionary(photo)->absoluteString(), "http://www.flickr.com/photos/o/2");

    fnd::Value noSecret = photo;
    noSecret.remove("secret");
    testing_support::LogCapture log;
    EXPECT_EQ(context.photoSourceURLFromDictionary(noSecret, "m"), std::nullopt);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Must have secret attribute")) << log.text();
}

TEST(FRFlickrHelpersTest, DigestsEscapesAndQueries)
{
    EXPECT_EQ(FRMD5HexStringFromNSString(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(FRHMACSha1Base64("Jefe", "what do ya want for nothing?"), "7/zfauXrL6LSdBbV8YTfnCWafHk=");
    const std::vector<uint8_t> abc{'a', 'b', 'c'};
    const std::array<uint8_t, 20> abcDigest{0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                            0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    EXPECT_EQ(FRSha1(abc), abcDigest);
    const std::string uuid = FRGenerateUUIDString();
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_TRUE(fnd::UUID::fromString(uuid));
    EXPECT_EQ(uuid.find_first_of("abcdef"), std::string::npos);

    EXPECT_EQ(FREscapedURLStringFromNSString("a b&c=d/é"), "a%20b%26c=d/%C3%A9");
    EXPECT_EQ(FREscapedURLStringFromNSStringWithExtraEscapedChars("a~b!c/d", "~!"), "a%7Eb%21c/d");
    EXPECT_EQ(FROAuthEscapedString("a-b._~!*'()/?=&+ c"), "a-b._%7E%21%2A%27%28%29%2F%3F%3D%26%2B%20c");

    using Query = std::map<std::string, std::string>;
    EXPECT_EQ(FRExtractURLQueryParameter(""), std::nullopt);
    EXPECT_EQ(FRExtractURLQueryParameter("a=1&b"), std::nullopt);
    EXPECT_EQ(FRExtractURLQueryParameter("a=1=2"), std::nullopt);
    EXPECT_EQ(FRExtractURLQueryParameter("a=1&a=2"), (Query{{"a", "2"}}));
    EXPECT_EQ(FRExtractURLQueryParameter("n=a%20b&m="), (Query{{"n", "a%20b"}, {"m", ""}}));
}

}  // namespace
