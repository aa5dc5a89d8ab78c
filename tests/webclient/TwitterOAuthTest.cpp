#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/TwitterFakeService.h"

#include "webclient/OAuth.h"
#include "webclient/OCURLEncodingAdditions.h"
#include "webclient/TwitterAccountKeys.h"

#include "foundation/Date.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

using testing_support::TwitterFakeService;

// The published examples, signed through the fixed timestamp and nonce.
struct SignatureVector {
    const char* name;
    const char* consumerKey;
    const char* consumerSecret;
    const char* token;
    const char* tokenSecret;
    const char* timestamp;
    const char* nonce;
    const char* method;
    const char* url;
    OAuth::Parameters params;
    const char* expectedHeader;  // the whole header, when the example gives it
    std::vector<std::string> expectedInHeader;
    std::vector<std::string> expectedInBase;
};

const SignatureVector kSignatureVectors[] = {
    {"OAuthCoreAppendixA",
     "dpf43f3p2l4k3l03",
     "kd94hf93k423kf44",
     "nnch734d00sl2jdk",
     "pfkkdhi9sl3r4s00",
     "1191242096",
     "kllo9940pd9333jh",
     "GET",
     "http://photos.example.net/photos",
     {{"file", "vacation.jpg"}, {"size", "original"}},
     "OAuth realm=\"\", oauth_timestamp=\"1191242096\", oauth_nonce=\"kllo9940pd9333jh\", "
     "oauth_signature_method=\"HMAC-SHA1\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_version=\"1.0\", "
     "oauth_token=\"nnch734d00sl2jdk\", file=\"vacation.jpg\", size=\"original\", "
     "oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\"",
     {},
     {"GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03%26"
      "oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096%26"
      "oauth_token%3Dnnch734d00sl2jdk%26oauth_version%3D1.0%26size%3Doriginal"}},
    {"TwitterStatusUpdate",
     "xvz1evFS4wEEPTGEFPHBog",
     "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw",
     "370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb",
     "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE",
     "1318622958",
     "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg",
     "POST",
     "https://api.twitter.com/1.1/statuses/update.json",
     {{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}, {"include_entities", "true"}},
     nullptr,
     {"oauth_signature=\"hCtSmYh%2BiHYCEqBWrE7C7hYmtUk%3D\"",
      "oauth_token=\"370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb\", include_entities=\"true\", "
      "status=\"Hello%20Ladies%20%2B%20Gentlemen%2C%20a%20signed%20OAuth%20request%21\", oauth_signature="},
     {"POST&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fstatuses%2Fupdate.json&include_entities%3Dtrue%26",
      "status%3DHello%2520Ladies%2520%252B%2520Gentlemen%252C%2520a%2520signed%2520OAuth%2520request%2521"}},
};

// gtest names the cases by this rather than by their bytes.
void PrintTo(const SignatureVector& vector, std::ostream* out) { *out << vector.name; }

class TwitterSignatureTest : public ::testing::TestWithParam<SignatureVector> {};

TEST_P(TwitterSignatureTest, MatchesThePublishedExample)
{
    const SignatureVector& v = GetParam();
    OAuth oAuth(v.consumerKey, v.consumerSecret);
    oAuth.setOauth_token(v.token);
    oAuth.setOauth_token_secret(v.tokenSecret);
    oAuth.setOauth_token_authorized(true);
    oAuth.setTimestampAndNonceForTesting(std::pair<std::string, std::string>{v.timestamp, v.nonce});

    const std::string header = oAuth.oAuthHeaderForMethod(v.method, v.url, v.params);
    if (v.expectedHeader) {
        EXPECT_EQ(header, v.expectedHeader);
    }
    for (const std::string& part : v.expectedInHeader)
        EXPECT_NE(header.find(part), std::string::npos) << part << "\nnot in\n" << header;

    OAuth::Parameters escaped;
    for (const auto& [name, value] : v.params)
        escaped[name] = encodedURLParameterString(value);
    const std::string base = oAuth.oauth_signature_base(v.method, v.url, escaped);
    for (const std::string& part : v.expectedInBase)
        EXPECT_NE(base.find(part), std::string::npos) << part << "\nnot in\n" << base;
    EXPECT_EQ(oAuth.oauth_timestamp(), v.timestamp);
    EXPECT_EQ(oAuth.oauth_nonce(), v.nonce);
}

INSTANTIATE_TEST_SUITE_P(Published, TwitterSignatureTest, ::testing::ValuesIn(kSignatureVectors),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TwitterOAuthHeaderTest, BeforeSignInNoTokenItemAndAFreshNonceEachTime)
{
    OAuth oAuth("key", "secret");
    const double before = std::floor(fnd::Date::now().timeIntervalSince1970());
    const std::string first = oAuth.oAuthHeaderForMethod("GET", "https://example.org/a", {});
    const std::string firstNonce = oAuth.oauth_nonce();
    const std::string second = oAuth.oAuthHeaderForMethod("GET", "https://example.org/a", {});
    const std::string secondNonce = oAuth.oauth_nonce();
    const double after = std::floor(fnd::Date::now().timeIntervalSince1970());

    EXPECT_EQ(first.find("oauth_token"), std::string::npos) << first;
    const std::regex hex40("[0-9a-f]{40}");
    EXPECT_TRUE(std::regex_match(firstNonce, hex40)) << firstNonce;
    EXPECT_TRUE(std::regex_match(secondNonce, hex40)) << secondNonce;
    EXPECT_NE(firstNonce, secondNonce);
    EXPECT_NE(first.find("oauth_nonce=\"" + firstNonce + "\""), std::string::npos) << first;
    const double stamp = std::stod(oAuth.oauth_timestamp());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(oAuth.oauth_timestamp().find('.'), std::string::npos) << "whole seconds";
}

TEST(TwitterOAuthHeaderTest, DescriptionAndForget)
{
    OAuth oAuth("K", "S");
    oAuth.setOauth_token("T");
    oAuth.setOauth_token_secret("TS");
    oAuth.setUser_id("7");
    oAuth.setScreen_name("someone");
    oAuth.setOauth_token_authorized(true);
    EXPECT_EQ(oAuth.description(), "OAuth context object with consumer key \"K\", token \"T\". Authorized: YES");

    oAuth.forget();
    EXPECT_EQ(oAuth.description(), "OAuth context object with consumer key \"K\", token \"\". Authorized: NO");
    EXPECT_EQ(oAuth.oauth_token_secret() + oAuth.user_id() + oAuth.screen_name(), "");
}

// The four results, in the order heard.
class RecordingCallbacks : public OAuthTwitterCallbacks {
public:
    void requestTwitterTokenDidSucceed(OAuth&) override { calls.emplace_back("request succeeded"); }
    void requestTwitterTokenDidFail(OAuth&) override { calls.emplace_back("request failed"); }
    void authorizeTwitterTokenDidSucceed(OAuth&) override { calls.emplace_back("authorize succeeded"); }
    void authorizeTwitterTokenDidFail(OAuth&) override { calls.emplace_back("authorize failed"); }
    std::vector<std::string> calls;
};

class TwitterOAuthServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = TwitterFakeService::start();
        for (std::string_view key : kTwitterAccountKeys)
            fnd::UserDefaults::standard().removeObjectForKey(key);
        oAuth = std::make_shared<OAuth>(TwitterFakeService::kConsumerKey, TwitterFakeService::kConsumerSecret);
        oAuth->setDelegate(callbacks);
    }

    // Step one, then step two with `pin`.
    void signIn(const std::string& pin = TwitterFakeService::kPIN)
    {
        oAuth->synchronousRequestTwitterToken();
        ASSERT_EQ(oAuth->oauth_token(), TwitterFakeService::kRequestToken) << service->log();
        oAuth->synchronousAuthorizeTwitterTokenWithVerifier(pin);
    }

    std::unique_ptr<TwitterFakeService> service;
    std::shared_ptr<RecordingCallbacks> callbacks = std::make_shared<RecordingCallbacks>();
    std::shared_ptr<OAuth> oAuth;
};

TEST_F(TwitterOAuthServiceTest, BothStepsSaveAndLoad)
{
    oAuth->synchronousRequestTwitterToken();
    EXPECT_EQ(oAuth->oauth_token(), "RT");
    EXPECT_EQ(oAuth->oauth_token_secret(), "RTS");
    EXPECT_FALSE(oAuth->oauth_token_authorized());
    oAuth->synchronousAuthorizeTwitterTokenWithVerifier(TwitterFakeService::kPIN);
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"request succeeded", "authorize succeeded"}));
    EXPECT_TRUE(oAuth->oauth_token_authorized());
    EXPECT_EQ(oAuth->oauth_token(), "AT");
    EXPECT_EQ(oAuth->oauth_token_secret(), "ATS");
    EXPECT_EQ(oAuth->user_id(), "42");
    EXPECT_EQ(oAuth->screen_name(), TwitterFakeService::kScreenName);

    // What the service saw: the signature held both times (it answers a
    // mismatch with 401), step one unsigned by any token.
    const auto requestToken = service->requestsTo("/oauth/request_token");
    ASSERT_EQ(requestToken.size(), 1u);
    EXPECT_EQ(requestToken[0].status, 200);
    EXPECT_EQ(requestToken[0].oauth.at("oauth_callback"), "oob");
    EXPECT_FALSE(requestToken[0].oauth.contains("oauth_token"));
    const auto accessToken = service->requestsTo("/oauth/access_token");
    ASSERT_EQ(accessToken.size(), 1u);
    EXPECT_EQ(accessToken[0].status, 200);
    EXPECT_EQ(accessToken[0].oauth.at("oauth_token"), "RT");
    EXPECT_EQ(accessToken[0].oauth.at("oauth_verifier"), TwitterFakeService::kPIN);

    oAuth->saveOAuthTwitterContextToUserDefaults();
    auto& defaults = fnd::UserDefaults::standard();
    const std::pair<std::string_view, std::string> stored[] = {
        {kTwitterOAuthTokenKey, "AT"},
        {kTwitterOAuthTokenSecretKey, "ATS"},
        {kTwitterUserIDKey, "42"},
        {kTwitterScreenNameKey, TwitterFakeService::kScreenName}};
    for (const auto& [key, value] : stored)
        EXPECT_EQ(defaults.objectForKey(key), fnd::Value(value)) << key;
    EXPECT_EQ(defaults.objectForKey(kTwitterOAuthTokenAuthorizedKey), fnd::Value(int64_t{1}));

    OAuth loaded(TwitterFakeService::kConsumerKey, TwitterFakeService::kConsumerSecret);
    loaded.loadOAuthTwitterContextFromUserDefaults();
    EXPECT_TRUE(loaded.oauth_token_authorized());
    EXPECT_EQ(loaded.description(), oAuth->description());
    EXPECT_EQ(loaded.screen_name(), TwitterFakeService::kScreenName);
    EXPECT_TRUE(loaded.synchronousVerifyTwitterCredentials()) << service->log();

    loaded.forget();
    EXPECT_FALSE(loaded.oauth_token_authorized());
    EXPECT_EQ(loaded.oauth_token(), "");
    EXPECT_EQ(defaults.objectForKey(kTwitterOAuthTokenKey), fnd::Value("AT")) << "forget leaves the defaults";
    EXPECT_FALSE(loaded.synchronousVerifyTwitterCredentials()) << "the fake answers an unsigned-in call 401";
}

TEST_F(TwitterOAuthServiceTest, TheShortSaveWritesThreeKeys)
{
    signIn();
    oAuth->saveOAuthContextToUserDefaults();
    auto& defaults = fnd::UserDefaults::standard();
    EXPECT_EQ(defaults.objectForKey(kTwitterOAuthTokenKey), fnd::Value("AT"));
    EXPECT_EQ(defaults.objectForKey(kTwitterOAuthTokenSecretKey), fnd::Value("ATS"));
    EXPECT_EQ(defaults.integerForKey(kTwitterOAuthTokenAuthorizedKey), 1);
    EXPECT_TRUE(defaults.objectForKey(kTwitterUserIDKey).isNull());
    EXPECT_TRUE(defaults.objectForKey(kTwitterScreenNameKey).isNull());

    OAuth loaded("k", "s");
    loaded.loadOAuthContextFromUserDefaults();
    EXPECT_TRUE(loaded.oauth_token_authorized());
    EXPECT_EQ(loaded.oauth_token_secret(), "ATS");
}

TEST_F(TwitterOAuthServiceTest, AWrongPINKeepsTheRequestTokenForAnotherTry)
{
    signIn("0000000");
    EXPECT_EQ(callbacks->calls, (std::vector<std::string>{"request succeeded", "authorize failed"}));
    EXPECT_EQ(service->requestsTo("/oauth/access_token").at(0).status, 403);
    EXPECT_TRUE(oAuth->lastStepRefused()) << "the PIN's fault, not the connection's";
    EXPECT_FALSE(oAuth->oauth_token_authorized());
    EXPECT_EQ(oAuth->oauth_token(), "RT");
    EXPECT_EQ(oAuth->oauth_token_secret(), "RTS");

    oAuth->synchronousAuthorizeTwitterTokenWithVerifier(TwitterFakeService::kPIN);
    EXPECT_EQ(callbacks->calls.back(), "authorize succeeded");
    EXPECT_FALSE(oAuth->lastStepRefused());
    EXPECT_TRUE(oAuth->oauth_token_authorized());
    EXPECT_EQ(oAuth->oauth_token(), "AT");
}

// A refused step: the failure message, and the fields as before the step.
struct RefusedStep {
    const char* name;
    bool stepTwo;
    std::function<void(const TwitterFakeService&)> arrange;
    bool wrongConsumerSecret;
    int status;  // what the service answered
};

void PrintTo(const RefusedStep& step, std::ostream* out) { *out << step.name; }

class TwitterRefusedStepTest : public TwitterOAuthServiceTest, public ::testing::WithParamInterface<RefusedStep> {};

TEST_P(TwitterRefusedStepTest, FailsAndKeepsTheFieldsOfBefore)
{
    const RefusedStep& step = GetParam();
    if (step.wrongConsumerSecret) {
        oAuth = std::make_shared<OAuth>(TwitterFakeService::kConsumerKey, "not the secret");
        oAuth->setDelegate(callbacks);
    }
    if (step.stepTwo)
        oAuth->synchronousRequestTwitterToken();
    step.arrange(*service);
    if (step.stepTwo)
        oAuth->synchronousAuthorizeTwitterTokenWithVerifier(TwitterFakeService::kPIN);
    else
        oAuth->synchronousRequestTwitterToken();

    const auto requests = service->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().status, step.status) << service->log();
    EXPECT_EQ(callbacks->calls.back(), step.stepTwo ? "authorize failed" : "request failed");
    EXPECT_EQ(oAuth->lastStepRefused(), step.status == 401 || step.status == 403)
        << "a refusal only when the service said no to the credentials";
    EXPECT_FALSE(oAuth->lastStepUnanswered()) << "the service answered";
    EXPECT_FALSE(oAuth->oauth_token_authorized());
    EXPECT_EQ(oAuth->oauth_token(), step.stepTwo ? "RT" : "");
    EXPECT_EQ(oAuth->oauth_token_secret(), step.stepTwo ? "RTS" : "");
    EXPECT_EQ(oAuth->user_id(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TwitterRefusedStepTest,
    ::testing::Values(RefusedStep{"ServerErrorPageAtStepOne", false,
                                  [](const TwitterFakeService& s) { s.failNextCall(500); }, false, 500},
                      RefusedStep{"ServerErrorPageAtStepTwo", true,
                                  [](const TwitterFakeService& s) { s.failNextCall(500); }, false, 500},
                      RefusedStep{"AnErrorStatusCarryingTokenFields", true,
                                  [](const TwitterFakeService& s) {
                                      s.failNextCall(503, "oauth_token=X&oauth_token_secret=Y");
                                  },
                                  false, 503},
                      RefusedStep{"BadSignature", false, [](const TwitterFakeService&) {}, true, 401},
                      RefusedStep{"APageWithoutTokenFields", true,
                                  [](const TwitterFakeService& s) { s.failNextCall(200); }, false, 200}),
    [](const auto& test) { return std::string(test.param.name); });

// The service stopped (its port refuses): the step failed unanswered, which
// is no refusal; the next step that gets an answer clears it.
TEST_F(TwitterOAuthServiceTest, AStepTheStoppedServiceCannotAnswerFailsUnanswered)
{
    const testing_support::RefusingLoopbackPort stopped;
    testing_support::writeSettingsFile(service->settings() +
                                       "twitter_signin_host = localhost:" + std::to_string(stopped.port()) + "\n");
    testing_support::LogCapture log;
    oAuth->synchronousRequestTwitterToken();
    EXPECT_EQ(callbacks->calls, std::vector<std::string>{"request failed"});
    EXPECT_TRUE(oAuth->lastStepUnanswered());
    EXPECT_FALSE(oAuth->lastStepRefused());
    EXPECT_EQ(
        log.count("Twitter request failed: localhost:" + std::to_string(stopped.port()) + " /oauth/request_token"), 1u)
        << log.text();

    testing_support::writeSettingsFile(service->settings());
    signIn();
    EXPECT_FALSE(oAuth->lastStepUnanswered());
    EXPECT_TRUE(oAuth->oauth_token_authorized());
}

TEST_F(TwitterOAuthServiceTest, APeerNamesNoOtherField)
{
    struct Case {
        const char* extra;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"oauth_consumer_secret=x&delegate=y&oauth_token_authorized=0&no-equals-sign",
         {"Got unknown key from provider response. Key: \"oauth_consumer_secret\", value: \"x\"",
          "Got unknown key from provider response. Key: \"delegate\", value: \"y\"",
          "Got unknown key from provider response. Key: \"oauth_token_authorized\", value: \"0\""}},
        {"oauth_callback_confirmed=true", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        oAuth->synchronousRequestTwitterToken();
        service->addToNextReply(c.extra);
        testing_support::LogCapture log;
        oAuth->synchronousAuthorizeTwitterTokenWithVerifier(TwitterFakeService::kPIN);
        EXPECT_EQ(log.stop(), c.logged);
        EXPECT_TRUE(oAuth->oauth_token_authorized());
        EXPECT_EQ(oAuth->delegate(), callbacks);
        EXPECT_EQ(callbacks->calls.back(), "authorize succeeded");
        // Still signs with the consumer secret it was made with.
        EXPECT_TRUE(oAuth->synchronousVerifyTwitterCredentials()) << service->log();
    }
}

// Token replies are form-encoded: each field is stored as it decodes.
TEST_F(TwitterOAuthServiceTest, ReplyFieldsAreStoredDecoded)
{
    struct Case {
        const char* reply;
        const char *token, *secret, *userID, *screenName;
    };
    const Case cases[] = {
        {"oauth_token=A%2FT&oauth_token_secret=AT%26S&user_id=4%32&screen_name=kes%5Ftrova", "A/T", "AT&S", "42",
         "kes_trova"},
        {"oauth_token=A+T&oauth_token_secret=%C3%A9S&user_id=42&screen_name=%E2%9C%93", "A T", "\xC3\xA9S", "42",
         "\xE2\x9C\x93"},
        {"oauth_token=AT&oauth_token_secret=A%3DT%3DS&user_id=42&screen_name=a%2Bb", "AT", "A=T=S", "42", "a+b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        oAuth->synchronousRequestTwitterToken();
        service->failNextCall(200, c.reply);
        oAuth->synchronousAuthorizeTwitterTokenWithVerifier(TwitterFakeService::kPIN);
        ASSERT_EQ(callbacks->calls.back(), "authorize succeeded");
        EXPECT_EQ(oAuth->oauth_token(), c.token);
        EXPECT_EQ(oAuth->oauth_token_secret(), c.secret);
        EXPECT_EQ(oAuth->user_id(), c.userID);
        EXPECT_EQ(oAuth->screen_name(), c.screenName);
        oAuth->saveOAuthTwitterContextToUserDefaults();
        EXPECT_EQ(fnd::UserDefaults::standard().objectForKey(kTwitterOAuthTokenSecretKey), fnd::Value(c.secret));
    }
}

TEST_F(TwitterOAuthServiceTest, ATokenThatDoesNotDecodeRefusesTheReply)
{
    oAuth->synchronousRequestTwitterToken();
    service->failNextCall(200, "oauth_token=A%ZZ&oauth_token_secret=ATS&user_id=42&screen_name=x");
    testing_support::LogCapture log;
    oAuth->synchronousAuthorizeTwitterTokenWithVerifier(TwitterFakeService::kPIN);
    const auto logged = log.stop();
    EXPECT_EQ(callbacks->calls.back(), "authorize failed");
    EXPECT_FALSE(oAuth->oauth_token_authorized());
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "Twitter: the reply's field \"oauth_token\" is not form-encoded; it is ignored"),
              logged.end());
}

}  // namespace
