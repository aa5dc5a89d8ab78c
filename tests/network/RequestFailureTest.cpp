#include "network/RequestFailure.h"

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

}  // namespace
