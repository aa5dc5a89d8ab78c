#include "network/RequestFailure.h"

#include "network/RepeatedFailureLog.h"

#include "network/NetworkErrors.h"
#include "network/URLErrors.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RequestFailure, ThePathKeepsNoParameterThatCarriesACredential)
{
    const struct {
        const char* url;
        const char* path;
    } cases[] = {
        {"https://graph.fb.test/me", "/me"},
        {"https://graph.fb.test", "/"},
        {"https://graph.fb.test/me?access_token=EAAB7&format=json&sdk=ios", "/me?format=json&sdk=ios"},
        {"https://h.test/services/rest/?method=flickr.auth.getToken&api_key=9a05&frob=F1&api_sig=ab12",
         "/services/rest/?method=flickr.auth.getToken"},
        {"https://h.test/oauth/authorize?oauth_token=rq-tok&oauth_verifier=v&x=1", "/oauth/authorize?x=1"},
        {"https://h.test/a?appkey=K&verification=V&uid=5&output=JSON", "/a?uid=5&output=JSON"},
        {"https://h.test/a?PASSWORD=p&Secret=s&sessionId=9&code=c&cvv=1&ccnum=4", "/a"},
        // An encoded name is read decoded; a pair without a value or an empty one goes too.
        {"https://h.test/a?access%5Ftoken=T&&flag", "/a?flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto url = fnd::URL::parse(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(net::loggablePath(*url), c.path);
    }
}

TEST(RequestFailure, TheCauseNamesTheErrorAndTheOneBeneathIt)
{
    const fnd::Error lost =
        net::urlErrorForStreamError(net::connectionLost("the connection closed before the response ended"),
                                    fnd::URL::parse("https://h.test/x?k=1"));
    EXPECT_EQ(net::requestFailureCause(lost),
              "the connection closed before the response ended (NSURLErrorDomain "
              "-1005; kCFErrorDomainCFNetwork -1005)");
    fnd::Error wrapped = fnd::Error::make("WCHTTPRequestErrorDomain", 1, "A connection failure occurred");
    wrapped.userInfo.set("NSUnderlyingError",
                         fnd::Value::dictionary(
                             {{"domain", "NSPOSIXErrorDomain"},
                              {"code", 61},
                              {"userInfo", fnd::Value::dictionary({{"NSLocalizedDescription", "connect: refused"}})}}));
    EXPECT_EQ(net::requestFailureCause(wrapped),
              "A connection failure occurred (WCHTTPRequestErrorDomain 1; NSPOSIXErrorDomain 61: connect: refused)");
    EXPECT_EQ(net::requestFailureCause(503), "HTTP status 503");

    testing_support::LogCapture log;
    net::logRequestFailure("Postcard", *fnd::URL::parse("https://127.0.0.1:8443/postcard?verification=V"),
                           "HTTP status 500");
    net::logRequestFailure("Postcard", "https://h.test:99999999/postcard", "HTTP status 500");  // a bad port
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Postcard request failed: 127.0.0.1:8443 /postcard: HTTP status 500",
                                        "Postcard request failed: an unusable address: HTTP status 500"}));
}

TEST(RequestFailure, OnlyAFailureBeforeAnythingWentOutMeansTheServerNeverHadTheRequest)
{
    const struct {
        int64_t code;
        bool mayHaveReached;
    } cases[] = {
        {net::kURLErrorCannotFindHost, false},
        {net::kURLErrorCannotConnectToHost, false},
        {net::kURLErrorServerCertificateUntrusted, false},
        {net::kURLErrorSecureConnectionFailed, false},
        {net::kURLErrorBadURL, false},
        {net::kURLErrorCancelled, false},
        {net::kURLErrorNetworkConnectionLost, true},
        {net::kURLErrorTimedOut, true},
        {net::kURLErrorCannotParseResponse, true},
        {net::kURLErrorDataLengthExceedsMaximum, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(net::requestMayHaveReachedServer(fnd::Error::make(net::kURLErrorDomain, c.code, "x")),
                  c.mayHaveReached);
    }
    EXPECT_TRUE(net::requestMayHaveReachedServer(fnd::Error::make("SomeClientDomain", 7, "x")))
        << "an error of another kind is not known to be harmless";
}

TEST(RequestFailure, ARepeatedFailureIsLoggedOnlyWhenItsCauseChangesOrAfterASuccess)
{
    testing_support::LogCapture log;
    net::RepeatedFailureLog failures("Postcard");
    const struct {
        const char* url;
        const char* cause;  // nullptr: the request succeeded
        bool logged;
    } steps[] = {
        {"https://h.test:8443/hello?verification=V1", "refused", true},
        {"https://h.test:8443/hello?verification=V2", "refused", false},  // another query, the same request
        {"https://h.test:8443/create", "refused", true},                  // another path
        {"https://h.test:8443/hello", "HTTP status 500", true},
        {"https://h.test:8443/hello", "HTTP status 500", false},
        {"https://h.test:8443/hello", "refused", true},
        {"https://h.test:8443/hello", nullptr, false},
        {"https://h.test:8443/hello", "refused", true},
        {"https://h.test:9443/hello", "refused", true},  // another port
        {"not a url", "refused", true},
        {"not a url", "refused", true},
    };
    size_t expectedLines = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.url) + " " + (step.cause ? step.cause : "ok"));
        if (!step.cause) {
            failures.succeeded(std::string_view(step.url));
            continue;
        }
        EXPECT_EQ(failures.failed(std::string_view(step.url), step.cause), step.logged);
        expectedLines += step.logged;
        ASSERT_EQ(log.lines().size(), expectedLines) << log.text();
    }
    EXPECT_EQ(log.lines().front(), "Postcard request failed: h.test:8443 /hello: refused") << "no secret of the query";
}

}  // namespace
