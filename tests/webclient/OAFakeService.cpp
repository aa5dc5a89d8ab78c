#include "OAFakeService.h"

#include "support/TestHome.h"
#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include "webclient/QJJsonParser.h"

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
    service->port_ = testing_support::freeLoopbackPort();
    service->process_ = testing_support::ServerProcess::start(
        {"/usr/bin/python3", testing_support::fixturePath("webclient/oauth_service.py"),
         std::to_string(service->port_), service->folder_, certs + "/localhost.pem", certs + "/localhost.key",
         kConsumerKey, kConsumerSecret},
        service->folder_ + "/service.log", {service->port_});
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
    auto request = std::make_shared<OCMutableURLRequest>(urlOf(url), OCConsumer(kConsumerKey, kConsumerSecret),
                                                         std::move(token));
    request->setHTTPMethod(method);
    return request;
}

}  // namespace oa_fake_service
