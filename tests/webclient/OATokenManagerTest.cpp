#include "OAFakeService.h"

#include "support/LogCapture.h"

#include "webclient/OCCall.h"
#include "webclient/OCTokenManager.h"

#include "uikit/Application.h"

#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oa_token_manager_test {

using oa_fake_service::OAFakeService;

constexpr const char* kRealm = "photos";
constexpr const char* kCallback = "kestrova-test://signed-in?x=1&y=2";

class RecordingManagerDelegate : public OCTokenManagerDelegate {
public:
    bool tokenManager(OCTokenManager&, OCCall&, const std::optional<fnd::Error>& error) override
    {
        errors.push_back(error);
        return true;
    }
    bool tokenManager(OCTokenManager&, OCCall&, const OCProblem& problem) override
    {
        problems.push_back(problem.problem());
        return true;
    }
    std::vector<std::string> answers;
    std::vector<std::string> problems;
    std::vector<std::optional<fnd::Error>> errors;
};

OCTokenManager::FinishedSelector recordAnswer()
{
    return [](OCTokenManagerDelegate& target, const std::string& body) {
        static_cast<RecordingManagerDelegate&>(target).answers.push_back(body);
    };
}

bool runUntil(const std::function<bool()>& condition) { return fnd::RunLoop::current().runUntil(condition, 20); }

class OATokenManager : public testing::Test {
protected:
    void SetUp() override
    {
        ui::Application::sharedApplication().registerURLScheme("https", [this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { ui::Application::sharedApplication().reset(); }

    std::shared_ptr<OCTokenManager> makeManager()
    {
        return OCTokenManager::create(OCConsumer(oa_fake_service::kConsumerKey, oa_fake_service::kConsumerSecret),
                                      std::nullopt, service->oauthBase(), kRealm, kCallback, delegate);
    }
    std::string accessPrefix() const { return std::string("access:") + kRealm; }
    void storeAccessToken(const OCToken& token)
    {
        token.storeInUserDefaultsWithServiceProviderName(service->oauthBase(), accessPrefix());
    }
    std::shared_ptr<OCToken> storedAccessToken() const
    {
        return OCToken::initWithUserDefaultsUsingServiceProviderName(service->oauthBase(), accessPrefix());
    }
    // "METHOD path status" of each request the service saw from `first` on.
    std::vector<std::string> callsSince(size_t first) const
    {
        std::vector<std::string> result;
        const auto requests = service->requests();
        for (size_t i = first; i < requests.size(); ++i)
            result.push_back(requests[i]["method"].string() + " " + requests[i]["path"].string() + " " +
                             std::to_string(requests[i]["status"].integerValue()));
        return result;
    }

    std::unique_ptr<OAFakeService> service = OAFakeService::start();
    std::shared_ptr<RecordingManagerDelegate> delegate = std::make_shared<RecordingManagerDelegate>();
    std::vector<std::string> opened;
};

TEST_F(OATokenManager, AStoredAccessTokenRunsTheFirstFetchAtOnce)
{
    storeAccessToken(oa_fake_service::signIn(*service));
    const size_t before = service->requests().size();
    auto manager = makeManager();
    manager->fetchData(service->url("api/user"), recordAnswer());
    ASSERT_TRUE(runUntil([&] { return !delegate->answers.empty(); })) << service->log();
    EXPECT_NE(delegate->answers[0].find("\"tester\""), std::string::npos) << delegate->answers[0];
    EXPECT_EQ(callsSince(before), std::vector<std::string>{"GET /api/user 200"});
    EXPECT_TRUE(opened.empty());
}

TEST_F(OATokenManager, QueuedFetchesRunInOrderEachAnswerToItsOwnDelegate)
{
    storeAccessToken(oa_fake_service::signIn(*service));
    const size_t before = service->requests().size();
    auto first = std::make_shared<RecordingManagerDelegate>();
    auto second = std::make_shared<RecordingManagerDelegate>();
    auto manager = makeManager();
    manager->fetchData(service->url("api/user"), "GET", {}, {}, recordAnswer(), first);
    manager->fetchData(service->url("api/photo"), "POST", {OCRequestParameter("caption", "second")}, {}, recordAnswer(),
                       second);
    manager->fetchData(service->url("api/user?third=1"), recordAnswer());
    ASSERT_TRUE(runUntil([&] { return !delegate->answers.empty(); })) << service->log();
    ASSERT_EQ(first->answers.size(), 1u);
    EXPECT_NE(first->answers[0].find("\"tester\""), std::string::npos);
    ASSERT_EQ(second->answers.size(), 1u);
    EXPECT_NE(second->answers[0].find("\"second\""), std::string::npos) << second->answers[0];
    EXPECT_EQ(delegate->answers.size(), 1u);
    EXPECT_EQ(callsSince(before),
              (std::vector<std::string>{"GET /api/user 200", "POST /api/photo 200", "GET /api/user 200"}));
    EXPECT_EQ(manager->queue(), nullptr);
}

TEST_F(OATokenManager, WithoutTokenAuthorisesInTheBrowserAndLogsNoSecret)
{
    testing_support::LogCapture logs;
    auto manager = makeManager();
    manager->fetchData(service->url("api/user"), recordAnswer());
    ASSERT_TRUE(runUntil([&] { return !opened.empty(); })) << service->log();
    ASSERT_TRUE(manager->requestTokenInUse());
    const OCToken requestToken = *manager->requestTokenInUse();
    EXPECT_EQ(opened[0],
              service->oauthBase() + "authorize?oauth_token=" + requestToken.key() +
                  "&oauth_callback=kestrova-test%3A%2F%2Fsigned-in%3Fx%3D1%26y%3D2");

    // The user agrees; the service sends the browser back to the callback.
    const std::string callback = oa_fake_service::followAuthorisation(opened[0]);
    EXPECT_EQ(callback.rfind(std::string(kCallback) + "&oauth_token=", 0), 0u) << callback;
    manager->authorizedToken(oa_fake_service::queryValue(callback, "oauth_token"));
    ASSERT_TRUE(runUntil([&] { return !delegate->answers.empty(); })) << service->log();
    EXPECT_NE(delegate->answers[0].find("\"tester\""), std::string::npos);

    auto stored = storedAccessToken();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key(), manager->accessToken()->key());
    EXPECT_EQ(
        OCToken::initWithUserDefaultsUsingServiceProviderName(service->oauthBase(), std::string("request:") + kRealm),
        nullptr);
    EXPECT_TRUE(logs.contains("Received request token Key \"" + requestToken.key() + "\""));
    for (const std::string& secret :
         {std::string(oa_fake_service::kConsumerSecret), requestToken.secret(), stored->secret()})
        EXPECT_EQ(logs.count(secret), 0u) << "a log line holds a secret:\n" << logs.text();
}

TEST_F(OATokenManager, AnExpiredTokenIsRenewedWithItsSessionHandle)
{
    const OCToken access = oa_fake_service::signIn(*service);
    storeAccessToken(access);
    service->refuseNextCalls({"token_expired"});
    const size_t before = service->requests().size();
    auto manager = makeManager();
    manager->fetchData(service->url("api/user"), recordAnswer());
    ASSERT_TRUE(runUntil([&] { return !delegate->answers.empty(); })) << service->log();
    EXPECT_EQ(callsSince(before),
              (std::vector<std::string>{"GET /api/user 401", "POST /oauth/access_token 200", "GET /api/user 200"}));
    const fnd::Value renewal = service->requests()[before + 1];
    EXPECT_TRUE(renewal["renewed"].boolValue());
    EXPECT_EQ(renewal["oauth"]["oauth_session_handle"].string(), access.session());
    EXPECT_NE(storedAccessToken()->key(), access.key());
    EXPECT_TRUE(opened.empty());
}

TEST_F(OATokenManager, ARejectedOrUnrenewableTokenIsForgottenForANewAuthorisation)
{
    // The last case refuses the renewal too.
    struct Case {
        std::vector<std::string> problems;
        bool renewable;
    };
    for (const Case& c : {Case{{"token_rejected"}, true}, Case{{"token_not_renewable"}, true},
                          Case{{"token_expired"}, false}, Case{{"token_expired", "token_expired"}, true}}) {
        SCOPED_TRACE(c.problems.size());
        SCOPED_TRACE(c.problems[0]);
        const OCToken signedIn = oa_fake_service::signIn(*service);
        storeAccessToken(c.renewable ? signedIn : OCToken(signedIn.key(), signedIn.secret()));
        service->refuseNextCalls(c.problems);
        opened.clear();
        auto manager = makeManager();
        manager->fetchData(service->url("api/user"), recordAnswer());
        ASSERT_TRUE(runUntil([&] { return !opened.empty(); })) << service->log();
        EXPECT_EQ(opened[0].rfind(service->oauthBase() + "authorize?oauth_token=req-", 0), 0u) << opened[0];
        EXPECT_EQ(storedAccessToken(), nullptr);
        EXPECT_FALSE(manager->accessToken());
        EXPECT_TRUE(delegate->problems.empty());
    }
}

TEST_F(OATokenManager, AUsedNonceIsRepeatedThreeTimesAtMostThenTheDelegateDecides)
{
    struct Case {
        size_t refusals;
        bool answered;
    };
    for (const Case& c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.refusals);
        storeAccessToken(oa_fake_service::signIn(*service));
        delegate = std::make_shared<RecordingManagerDelegate>();
        service->refuseNextCalls(std::vector<std::string>(c.refusals, "nonce_used"));
        const size_t before = service->requests().size();
        auto manager = makeManager();
        manager->fetchData(service->url("api/user"), recordAnswer());
        ASSERT_TRUE(runUntil([&] { return !delegate->answers.empty() || !delegate->problems.empty(); }))
            << service->log();
        EXPECT_EQ(callsSince(before).size(), 4u);
        EXPECT_EQ(delegate->answers.size(), c.answered ? 1u : 0u);
        EXPECT_EQ(delegate->problems, c.answered ? std::vector<std::string>{} : std::vector<std::string>{"nonce_used"});
        EXPECT_EQ(manager->queue(), nullptr);  // answered, or dropped as the delegate asked
    }
}

class RecordingCallDelegate : public OCCallDelegate {
public:
    void call(OCCall&, const std::optional<fnd::Error>& error) override
    {
        errors.push_back(error);
        ended = true;
    }
    void call(OCCall&, const OCProblem& problem) override
    {
        problems.push_back(problem);
        ended = true;
    }
    void finished(OCCall&, const std::string& body)
    {
        bodies.push_back(body);
        ended = true;
    }
    std::vector<std::optional<fnd::Error>> errors;
    std::vector<OCProblem> problems;
    std::vector<std::string> bodies;
    bool ended = false;
};

TEST_F(OATokenManager, ACallRoutesItsOutcomeToItsDelegate)
{
    const OCToken access = oa_fake_service::signIn(*service);
    const OCConsumer consumer(oa_fake_service::kConsumerKey, oa_fake_service::kConsumerSecret);
    auto perform = [&](const std::shared_ptr<OCCall>& call, const std::optional<OCToken>& token) {
        auto recorder = std::make_shared<RecordingCallDelegate>();
        call->perform<RecordingCallDelegate>(consumer, token, "", recorder, &RecordingCallDelegate::finished);
        EXPECT_TRUE(runUntil([&] { return recorder->ended; }));
        return recorder;
    };
    auto urlOf = oa_fake_service::urlOf;

    auto refused = perform(OCCall::create(urlOf(service->url("api/user"))), OCToken("unknown", "secret"));
    ASSERT_EQ(refused->problems.size(), 1u);
    EXPECT_EQ(refused->problems[0].code(), 4);

    auto plainFailure = perform(OCCall::create(urlOf(service->url("plain/status/404"))), access);
    ASSERT_EQ(plainFailure->errors.size(), 1u);
    EXPECT_FALSE(plainFailure->errors[0]);  // a failure status without a problem carries no error

    auto unreachable =
        perform(OCCall::create(urlOf("https://127.0.0.1:" + std::to_string(testing_support::freeLoopbackPort()) + "/")),
                access);
    ASSERT_EQ(unreachable->errors.size(), 1u);
    EXPECT_TRUE(unreachable->errors[0]);

    // A file goes as a form signed over the fields; more than one is refused.
    auto photo = OCCall::create(urlOf(service->url("api/photo")), {OCRequestParameter("caption", "c")},
                                {OCAttachment{"data", "p.jpg", "image/jpeg", fnd::Data{'J'}}});
    auto posted = perform(photo, access);
    ASSERT_EQ(posted->bodies.size(), 1u) << service->log();
    EXPECT_NE(posted->bodies[0].find("\"filename\": \"p.jpg\""), std::string::npos) << posted->bodies[0];
    EXPECT_EQ(service->requests().back()["signed_fields"], fnd::Value::array({"caption"}));
    EXPECT_EQ(photo->ticket()->request()->HTTPMethod(), "POST");

    auto twoFiles = perform(
        OCCall::create(urlOf(service->url("api/photo")), {},
                       {OCAttachment{"a", "a.jpg", "image/jpeg", {}}, OCAttachment{"b", "b.jpg", "image/jpeg", {}}}),
        access);
    ASSERT_EQ(twoFiles->errors.size(), 1u);
    ASSERT_TRUE(twoFiles->errors[0]);
    EXPECT_EQ(twoFiles->errors[0]->code, OCCall::SeveralFiles);
}

}  // namespace oa_token_manager_test
