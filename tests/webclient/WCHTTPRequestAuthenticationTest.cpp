#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "support/ChildProcess.h"
#include "support/loopback/ApacheServer.h"

using namespace wc_request_test;

namespace {

class WCHTTPRequestAuthenticationTest : public WCHTTPRequestTest {
protected:
    void TearDown() override
    {
        // What worked here must not answer another suite's challenges.
        WCHTTPRequest::clearSession();
        for (const auto& record : WCHTTPRequest::sessionProxyCredentialsStore())
            WCHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(record.credentials);
        WCHTTPRequestTest::TearDown();
    }
    static testing_support::ApacheServer& apache()
    {
        static auto server = testing_support::ApacheServer::start("user", "pass");
        return *server;
    }
    static std::string apacheURL(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(apache().port) + path;
    }
    static std::shared_ptr<WCHTTPRequest> withCredentials(const std::string& target, const std::string& user,
                                                          const std::string& password)
    {
        auto request = WCHTTPRequest::requestWithURL(url(target));
        request->setUsername(user);
        request->setPassword(password);
        return request;
    }
};

TEST_F(WCHTTPRequestAuthenticationTest, BasicGoesBeforeTheChallengeOnlyWithoutADomain)
{
    auto echo = testing_support::PythonResponder::start("by-path");
    const std::string target = "http://127.0.0.1:" + std::to_string(echo->port) + "/head";
    auto plain = withCredentials(target, "user", "pass");
    plain->startSynchronous();
    EXPECT_NE(bodyOf(*plain).find("Authorization: Basic dXNlcjpwYXNz\r\n"), std::string::npos) << bodyOf(*plain);

    // (Without the session store, which now holds what the first one sent.)
    auto withDomain = withCredentials(target, "user", "pass");
    withDomain->setUseSessionPersistence(false);
    withDomain->setDomain("WORKGROUP");
    withDomain->startSynchronous();
    EXPECT_EQ(bodyOf(*withDomain).find("Authorization"), std::string::npos) << "NTLM credentials wait to be asked";

    auto unasked = withCredentials(target, "user", "pass");
    unasked->setShouldPresentCredentialsBeforeChallenge(false);
    unasked->setUseSessionPersistence(false);
    unasked->startSynchronous();
    EXPECT_EQ(bodyOf(*unasked).find("Authorization"), std::string::npos);
}

TEST_F(WCHTTPRequestAuthenticationTest, ServerChallengesAreAnsweredWithTheRequestsCredentials)
{
    struct Case {
        std::string path, user, password, scheme, realm;
    };
    for (const Case& test : std::vector<Case>{{"/basic/ok.txt", "user", "pass", "Basic", "Basic Area"},
                                              {"/digest/ok.txt", "user", "pass", "Digest", "Digest Area"}}) {
        auto request = withCredentials(apacheURL(test.path), test.user, test.password);
        // Not sent before the challenge, so that the challenge decides the scheme.
        request->setShouldPresentCredentialsBeforeChallenge(false);
        request->startSynchronous();
        EXPECT_FALSE(request->error()) << test.path << ": " << errorText(*request);
        EXPECT_EQ(request->responseStatusCode(), 200) << test.path;
        EXPECT_EQ(bodyOf(*request), "ok");
        EXPECT_EQ(request->authenticationScheme(), test.scheme);
        EXPECT_EQ(request->authenticationRealm(), test.realm);
        ASSERT_TRUE(request->requestCredentials());
        EXPECT_EQ(request->requestCredentials()->username, "user");
    }

    // Credentials in the URL itself answer too.
    auto inURL = WCHTTPRequest::requestWithURL(
        url("http://user:pass@127.0.0.1:" + std::to_string(apache().port) + "/digest/ok.txt"));
    inURL->startSynchronous();
    EXPECT_EQ(inURL->responseStatusCode(), 200) << errorText(*inURL);
}

TEST_F(WCHTTPRequestAuthenticationTest, RefusedOrMissingCredentialsEndWithAuthenticationNeeded)
{
    for (const char* path : {"/basic/ok.txt", "/digest/ok.txt"}) {
        auto wrong = withCredentials(apacheURL(path), "user", "wrong");
        wrong->startSynchronous();
        EXPECT_EQ(errorCode(*wrong), WCAuthenticationErrorType) << path;
        EXPECT_EQ(wrong->responseStatusCode(), 401);
        EXPECT_FALSE(wrong->requestCredentials()) << "refused credentials are forgotten";
        EXPECT_LE(wrong->authenticationRetryCount(), 2) << "asked once, refused once: no loop";

        auto none = WCHTTPRequest::requestWithURL(url(apacheURL(path)));
        none->startSynchronous();
        EXPECT_EQ(errorCode(*none), WCAuthenticationErrorType) << path;
        EXPECT_EQ(errorText(*none), "Authentication needed");
    }
}

TEST_F(WCHTTPRequestAuthenticationTest, ProxyChallengesAreAnsweredWithTheProxyCredentials)
{
    auto guarded = testing_support::TinyproxyServer::start({}, "puser", "psecret");
    auto proxied = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
    proxied->setProxyHost("127.0.0.1");
    proxied->setProxyPort(guarded->port);
    proxied->setProxyUsername("puser");
    proxied->setProxyPassword("psecret");
    proxied->startSynchronous();
    EXPECT_FALSE(proxied->error()) << errorText(*proxied);
    EXPECT_EQ(proxied->responseStatusCode(), 200);
    EXPECT_EQ(proxied->proxyAuthenticationScheme(), "Basic");
    EXPECT_TRUE(proxied->proxyCredentials());

    auto refused = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
    refused->setProxyHost("127.0.0.1");
    refused->setProxyPort(guarded->port);
    refused->setProxyUsername("puser");
    refused->setProxyPassword("nope");
    refused->setShouldPresentProxyAuthenticationDialog(false);
    refused->setUseSessionPersistence(false);
    refused->startSynchronous();
    EXPECT_EQ(errorCode(*refused), WCAuthenticationErrorType);
}

}  // namespace

namespace {

TEST_F(WCHTTPRequestAuthenticationTest, StoredServerCredentialsAreUsedOnlyWhenTheRequestAllowsIt)
{
    WCHTTPRequest::saveCredentials(net::HTTPCredentials{"user", "pass", std::nullopt}, "127.0.0.1", apache().port,
                                   "http", std::string(testing_support::ApacheServer::kBasicRealm));
    auto withoutKeychain = WCHTTPRequest::requestWithURL(url(apacheURL("/basic/ok.txt")));
    withoutKeychain->startSynchronous();
    EXPECT_EQ(errorCode(*withoutKeychain), WCAuthenticationErrorType);

    auto withKeychain = WCHTTPRequest::requestWithURL(url(apacheURL("/basic/ok.txt")));
    withKeychain->setUseKeychainPersistence(true);
    withKeychain->startSynchronous();
    EXPECT_EQ(withKeychain->responseStatusCode(), 200) << errorText(*withKeychain);

    // Credentials that worked are stored for the digest area's realm when allowed.
    auto saving = withCredentials(apacheURL("/digest/ok.txt"), "user", "pass");
    saving->setUseKeychainPersistence(true);
    saving->startSynchronous();
    ASSERT_EQ(saving->responseStatusCode(), 200);
    auto saved = WCHTTPRequest::savedCredentialsForHost("127.0.0.1", apache().port, "http",
                                                        std::string(testing_support::ApacheServer::kDigestRealm));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->password, "pass");
}

TEST_F(WCHTTPRequestAuthenticationTest, StoredProxyCredentialsAreUsedWithoutADialog)
{
    auto guarded = testing_support::TinyproxyServer::start({}, "puser", "psecret");
    auto first = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
    first->setProxyHost("127.0.0.1");
    first->setProxyPort(guarded->port);
    first->startSynchronous();
    ASSERT_EQ(first->responseStatusCode(), 407);
    ASSERT_TRUE(first->proxyAuthenticationRealm());

    WCHTTPRequest::saveCredentials(net::HTTPCredentials{"puser", "psecret", std::nullopt}, "127.0.0.1", guarded->port,
                                   first->proxyAuthenticationRealm());
    auto proxied = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
    proxied->setProxyHost("127.0.0.1");
    proxied->setProxyPort(guarded->port);
    proxied->startSynchronous();
    EXPECT_FALSE(proxied->error()) << errorText(*proxied);
    EXPECT_EQ(proxied->responseStatusCode(), 200);
}

}  // namespace

namespace {

TEST_F(WCHTTPRequestAuthenticationTest, CredentialsThatWorkedAreOfferedAgainForTheSession)
{
    // Taken unchallenged (Basic sent before any challenge), or after a challenge (Digest).
    for (const char* path : {"/basic/ok.txt", "/digest/ok.txt"}) {
        WCHTTPRequest::clearSession();
        auto first = withCredentials(apacheURL(path), "user", "pass");
        first->startSynchronous();
        ASSERT_EQ(first->responseStatusCode(), 200) << path;
        ASSERT_EQ(WCHTTPRequest::sessionCredentialsStore().size(), 1u) << path;
        auto again = WCHTTPRequest::requestWithURL(url(apacheURL(path)));
        again->startSynchronous();
        EXPECT_EQ(again->responseStatusCode(), 200) << path << ": " << errorText(*again);
    }
    WCHTTPRequest::clearSession();
    auto basic = withCredentials(apacheURL("/basic/ok.txt"), "user", "pass");
    basic->startSynchronous();
    auto withoutSession = WCHTTPRequest::requestWithURL(url(apacheURL("/basic/ok.txt")));
    withoutSession->setUseSessionPersistence(false);
    withoutSession->startSynchronous();
    EXPECT_EQ(errorCode(*withoutSession), WCAuthenticationErrorType);

    // Refused credentials leave the store; the same record is replaced, not repeated.
    auto record = WCHTTPRequest::sessionCredentialsStore().front();
    WCHTTPRequest::storeAuthenticationCredentialsInSessionStore(record);
    EXPECT_EQ(WCHTTPRequest::sessionCredentialsStore().size(), 1u) << "the very same credentials: one record";
    WCHTTPRequest::removeAuthenticationCredentialsFromSessionStore(
        std::make_shared<const net::HTTPCredentials>(*record.credentials));
    EXPECT_EQ(WCHTTPRequest::sessionCredentialsStore().size(), 1u) << "equal is not the same";

    WCHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(record);
    WCHTTPRequest::clearSession();
    EXPECT_TRUE(WCHTTPRequest::sessionCredentialsStore().empty());
    EXPECT_EQ(WCHTTPRequest::sessionProxyCredentialsStore().size(), 1u) << "the proxy store outlives a session";
}

TEST_F(WCHTTPRequestAuthenticationTest, PresetCredentialsDoNotFollowARedirectToAnotherOrigin)
{
    auto echo = testing_support::PythonResponder::start("by-path");
    // a.test redirects to b.test; both are 127.0.0.1 through the loopback names.
    auto request = withCredentials("http://a.test:" + std::to_string(nginx().http) + "/redirect/to-b", "user", "pass");
    request->setURL(url("http://b.test:" + std::to_string(echo->port) + "/head"));
    request->setRedirectCount(1);
    request->setOriginalURL(url("http://a.test:" + std::to_string(echo->port) + "/head"));
    request->applyAuthorizationHeader();
    auto headers = request->requestHeaders();
    EXPECT_FALSE(headers && headers->contains("Authorization")) << "another host gets them only when it asks";
}

}  // namespace

#include "support/loopback/NTLMResponder.h"

namespace {

TEST_F(WCHTTPRequestAuthenticationTest, NTLMHandshakesOnOneConnectionAndGivesUpAfterTheSecondTry)
{
    auto server = testing_support::NTLMResponder::start("User", "Domain", "Password");
    const std::string target = "http://127.0.0.1:" + std::to_string(server->port) + "/";
    auto good = withCredentials(target, "User", "Password");
    good->setDomain("Domain");
    good->startSynchronous();
    EXPECT_FALSE(good->error()) << errorText(*good) << "\n" << server->requests();
    EXPECT_EQ(good->responseStatusCode(), 200);
    EXPECT_EQ(bodyOf(*good), "ok");
    EXPECT_EQ(server->requests(), "1 0\n1 1\n1 3\n") << "challenge, negotiate, authenticate on one connection";

    auto wrong = withCredentials(target, "User", "wrong");
    wrong->setDomain("Domain");
    wrong->setUseSessionPersistence(false);
    wrong->startSynchronous();
    EXPECT_EQ(errorCode(*wrong), WCAuthenticationErrorType);
    EXPECT_EQ(wrong->authenticationRetryCount(), 2) << "negotiate and authenticate, no more";
}

}  // namespace

namespace {

// A delegate that answers challenges: it notes where and how often it was
// asked, and how the request ended; the test gives the answer.
class AskedDelegate : public WCHTTPRequestDelegate {
public:
    void authenticationNeededForRequest(WCHTTPRequest&) override
    {
        askedOffMainThread = askedOffMainThread || !fnd::Thread::isMainThread();
        ++asked;
    }
    bool respondsToAuthenticationNeededForRequest() const override { return true; }
    void proxyAuthenticationNeededForRequest(WCHTTPRequest& request) override
    {
        authenticationNeededForRequest(request);
    }
    bool respondsToProxyAuthenticationNeededForRequest() const override { return true; }
    void requestFinished(WCHTTPRequest&) override { ended = true; }
    void requestFailed(WCHTTPRequest&) override { ended = true; }

    int asked = 0;
    bool askedOffMainThread = false;
    bool ended = false;
};

TEST_F(WCHTTPRequestAuthenticationTest, ARefusedRequestWaitsForItsDelegatesAnswer)
{
    enum class Answer { Retry, CancelAuthentication, CancelRequest };
    struct Case {
        Answer answer;
        int status;
        int64_t code;
    };
    for (const Case& test : std::vector<Case>{{Answer::Retry, 200, 0},
                                              {Answer::CancelAuthentication, 401, WCAuthenticationErrorType},
                                              {Answer::CancelRequest, 401, WCRequestCancelledErrorType}}) {
        auto asker = std::make_shared<AskedDelegate>();
        auto request = withCredentials(apacheURL("/basic/ok.txt"), "user", "wrong");
        request->setUseSessionPersistence(false);
        request->setDelegate(asker);
        WorkerRun run(request);
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return asker->asked > 0; }, 20));
        EXPECT_FALSE(asker->askedOffMainThread);
        EXPECT_TRUE(request->isWaitingForCredentials());
        EXPECT_FALSE(run.waitUntilDone(0.2)) << "the synchronous run went on without an answer";

        if (test.answer == Answer::Retry) {
            request->setPassword("pass");
            request->retryUsingSuppliedCredentials();
        } else if (test.answer == Answer::CancelAuthentication) {
            request->cancelAuthentication();
        } else {
            request->cancel();
        }
        ASSERT_TRUE(run.waitUntilDone());
        // A late second answer finds nothing waiting and changes nothing.
        request->cancelAuthentication();
        request->retryUsingSuppliedCredentials();
        EXPECT_EQ(errorCode(*request), test.code) << errorText(*request);
        EXPECT_EQ(request->responseStatusCode(), test.status);
        EXPECT_EQ(asker->asked, 1);
        EXPECT_FALSE(request->isWaitingForCredentials());
    }
}

TEST_F(WCHTTPRequestAuthenticationTest, AnAnswerNobodyAskedForLeavesTheRequestAlone)
{
    auto request = withCredentials(apacheURL("/basic/ok.txt"), "user", "pass");
    request->cancelAuthentication();
    request->startSynchronous();
    EXPECT_EQ(errorCode(*request), 0) << errorText(*request);
    EXPECT_EQ(request->responseStatusCode(), 200);
}

TEST_F(WCHTTPRequestAuthenticationTest, TwoRequestsStartedTogetherShareTheFirstOnesCredentials)
{
    auto first = withCredentials(apacheURL("/digest/ok.txt"), "user", "pass");
    auto second = WCHTTPRequest::requestWithURL(url(apacheURL("/digest/ok.txt")));
    // Should its challenge come before the first one has answered, the second
    // is asked, and answers once the first has finished.
    auto lateComer = std::make_shared<AskedDelegate>();
    second->setDelegate(lateComer);
    WorkerRun firstRun(first), secondRun(second);
    ASSERT_TRUE(firstRun.waitUntilDone());
    ASSERT_EQ(first->responseStatusCode(), 200) << errorText(*first);
    bool answered = false;
    ASSERT_TRUE(fnd::RunLoop::current().runUntil(
        [&] {
            if (lateComer->asked > 0 && !answered) {
                answered = true;
                second->retryUsingSuppliedCredentials();
            }
            return lateComer->ended;
        },
        20));
    ASSERT_TRUE(secondRun.waitUntilDone());
    EXPECT_EQ(second->responseStatusCode(), 200) << errorText(*second);
    EXPECT_FALSE(second->username());
    // Whether it sent them before or after its challenge, the second used the
    // very credentials the first applied, and stored nothing of its own.
    auto store = WCHTTPRequest::sessionCredentialsStore();
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store.front().credentials, first->requestCredentials());
}

TEST_F(WCHTTPRequestAuthenticationTest, AStaleNonceIsAnsweredAgainWithoutAskingAnyone)
{
    auto server = testing_support::PythonResponder::start("digest-stale");
    auto asker = std::make_shared<AskedDelegate>();
    auto request = withCredentials("http://127.0.0.1:" + std::to_string(server->port) + "/photo", "user", "pass");
    request->setDelegate(asker);
    request->startSynchronous();
    EXPECT_FALSE(request->error()) << errorText(*request);
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(asker->asked, 0);
    const std::string sent = testing_support::readFileText(server->folder + "/requests");
    EXPECT_NE(sent.find("nonce=\"first\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("nonce=\"second\""), std::string::npos) << "the renewed nonce, answered at once\n" << sent;
}

TEST_F(WCHTTPRequestAuthenticationTest, ARetryAfterCredentialsLeavesAnotherRequestsConnectionAlone)
{
    // The first request stops at the proxy's challenge; its connection record
    // (nginx's host and port) goes idle, and a direct request takes it.
    auto guarded = testing_support::TinyproxyServer::start({}, "puser", "psecret");
    auto asker = std::make_shared<AskedDelegate>();
    auto waiting = WCHTTPRequest::requestWithURL(url(httpURL("/connection")));
    waiting->setProxyHost("127.0.0.1");
    waiting->setProxyPort(guarded->port);
    waiting->setDelegate(asker);
    WorkerRun waitingRun(waiting);
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return asker->asked > 0; }, 20));

    auto meanwhile = WCHTTPRequest::requestWithURL(url(httpURL("/sleep")));
    meanwhile->setTimeOutSeconds(3);
    WorkerRun meanwhileRun(meanwhile);
    ASSERT_TRUE(fnd::RunLoop::current().runUntil(
        [&] { return meanwhile->connectionInfo() && meanwhile->connectionInfo() == waiting->connectionInfo(); }, 20));

    // While that one sleeps on the server, the first is answered and retried.
    waiting->setProxyUsername("puser");
    waiting->setProxyPassword("psecret");
    waiting->retryUsingSuppliedCredentials();
    ASSERT_TRUE(waitingRun.waitUntilDone());
    ASSERT_TRUE(meanwhileRun.waitUntilDone());
    EXPECT_EQ(waiting->responseStatusCode(), 200) << errorText(*waiting);
    EXPECT_FALSE(meanwhile->error()) << errorText(*meanwhile);
    EXPECT_EQ(bodyOf(*meanwhile), "slept\n");
    EXPECT_NE(waiting->connectionID(), meanwhile->connectionID()) << "a record in use is not taken back";
}

}  // namespace
