#include "OAFakeService.h"

#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/TestServers.h"

#include "webclient/OCParameterAdditions.h"
#include "webclient/QJJsonParser.h"

#include "network/URLConnection.h"

#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace oa_fake_service {

std::unique_ptr<OAFakeService> OAFakeService::start()
{
    const std::string& certs = testing_support::testCertificatesFolder();
    testing_support::writeSettingsFile("network_ca_file = " + certs + "/ca.pem\n");
    auto service = std::unique_ptr<OAFakeService>(new OAFakeService());
    service->folder_ = testing_support::makeTempFolder("oauth");
    service->process_ = testing_support::startPythonOnFreePort(
        testing_support::fixturePath("webclient/oauth_service.py"),
        {service->folder_, certs + "/localhost.pem", certs + "/localhost.key", kConsumerKey, kConsumerSecret},
        service->folder_ + "/service.log", service->port_);
    if (!service->process_)
        throw std::runtime_error("cannot start the fake OAuth service; see " + service->folder_ + "/service.log");
    return service;
}

std::string OAFakeService::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

void OAFakeService::refuseNextCalls(const std::vector<std::string>& problems) const
{
    std::ofstream(folder_ + "/problems") << fnd::componentsJoinedByString(problems, "\n");
}

std::vector<fnd::Value> OAFakeService::requests() const
{
    std::ifstream file(folder_ + "/requests.log");
    std::vector<fnd::Value> result;
    for (std::string line; std::getline(file, line);) {
        QJJsonParser parser;
        if (auto value = parser.objectWithString(line))
            result.push_back(std::move(*value));
    }
    return result;
}

std::shared_ptr<FetchRecorder> fetch(const std::shared_ptr<OCMutableURLRequest>& request, bool prepare)
{
    auto recorder = std::make_shared<FetchRecorder>();
    OCDataFetcher::create()->fetchDataWithRequest<FetchRecorder>(request, recorder, &FetchRecorder::didFinish,
                                                                 &FetchRecorder::didFail, prepare);
    EXPECT_TRUE(fnd::RunLoop::current().runUntil([&] { return recorder->ended(); }, 20))
        << "the fetch of " << request->url()->absoluteString() << " neither finished nor failed";
    return recorder;
}

fnd::URL urlOf(const std::string& text)
{
    auto parsed = fnd::URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(fnd::URL{});
}

std::shared_ptr<OCMutableURLRequest> signedRequest(const std::string& url, const std::string& method,
                                                   std::optional<OCToken> token)
{
    auto request =
        std::make_shared<OCMutableURLRequest>(urlOf(url), OCConsumer(kConsumerKey, kConsumerSecret), std::move(token));
    request->setHTTPMethod(method);
    return request;
}

std::string followAuthorisation(const std::string& pageURL)
{
    auto answer = net::URLConnection::sendSynchronousRequest(net::URLRequest(urlOf(pageURL)));
    EXPECT_EQ(answer.response ? answer.response->statusCode() : 0, 302) << pageURL;
    return answer.response ? answer.response->allHeaderFields().value("Location").value_or("") : "";
}

std::string queryValue(const std::string& url, const std::string& name)
{
    auto found = ::parameters(net::URLRequest(urlOf(url)));
    for (const OCRequestParameter& parameter : found.value_or(std::vector<OCRequestParameter>{}))
        if (parameter.name() == name)
            return parameter.value();
    return {};
}

OCToken signIn(const OAFakeService& service)
{
    auto requestToken = fetch(signedRequest(service.oauthBase() + "request_token", "POST"));
    EXPECT_TRUE(requestToken->finished && requestToken->ticket->didSucceed()) << service.log();
    OCToken token = OCToken::initWithHTTPResponseBody(requestToken->ticket->body().value_or(""));
    EXPECT_TRUE(token.isValid());

    const std::string callback = followAuthorisation(service.oauthBase() + "authorize?oauth_token=" + token.key() +
                                                     "&oauth_callback=kestrova-test%3A%2F%2Fsigned-in");
    EXPECT_EQ(callback.rfind("kestrova-test://signed-in?", 0), 0u) << callback;
    EXPECT_EQ(queryValue(callback, "oauth_token"), token.key());
    token.setVerifier(queryValue(callback, "oauth_verifier"));

    auto access = fetch(signedRequest(service.oauthBase() + "access_token", "POST", token));
    EXPECT_TRUE(access->finished && access->ticket->didSucceed()) << access->ticket->body().value_or("");
    return OCToken::initWithHTTPResponseBody(access->ticket->body().value_or(""));
}

}  // namespace oa_fake_service
