#include "support/loopback/TwitterFakeService.h"

#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include "foundation/StringUtils.h"
#include "foundation/URL.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

std::unique_ptr<TwitterFakeService> TwitterFakeService::start()
{
    const std::string& certs = testCertificatesFolder();
    auto service = std::unique_ptr<TwitterFakeService>(new TwitterFakeService());
    service->folder_ = makeWorldReadableFolder("twitter");
    service->port_ = freeLoopbackPort();
    service->process_ = ServerProcess::start(
        {"/usr/bin/python3", KESTROVA_LOOPBACK_SUPPORT_DIR "/fake_twitter.py", std::to_string(service->port_),
         service->folder_, certs + "/localhost.pem", certs + "/localhost.key", kConsumerKey, kConsumerSecret},
        service->folder_ + "/service.log", {service->port_});
    if (!service->process_)
        throw std::runtime_error("cannot start the fake Twitter service; see " + service->folder_ + "/service.log");
    writeSettingsFile("network_ca_file = " + certs + "/ca.pem\ntwitter_signin_host = " + service->host() +
                      "\ntwitter_api_host = 127.0.0.1:" + std::to_string(service->port()) + "\n");
    return service;
}

std::string TwitterFakeService::host() const { return "localhost:" + std::to_string(port_); }

std::vector<TwitterFakeService::Request> TwitterFakeService::requests() const
{
    std::ifstream file(folder_ + "/requests.log");
    std::vector<Request> result;
    for (std::string line; std::getline(file, line);) {
        const auto columns = fnd::componentsSeparatedByString(line, "\t");
        if (columns.size() != 5)
            continue;
        result.push_back({columns[0], columns[1], columns[2], std::stoi(columns[3]), formFields(columns[4])});
    }
    return result;
}

std::vector<TwitterFakeService::Request> TwitterFakeService::requestsTo(const std::string& path) const
{
    auto all = requests();
    std::erase_if(all, [&](const Request& request) { return request.path != path; });
    return all;
}

void TwitterFakeService::failNextCall(int status, const std::string& body) const
{
    writeTextFile(folder_ + "/fail_next", std::to_string(status) + (body.empty() ? "" : " " + body));
}

void TwitterFakeService::addToNextReply(const std::string& fields) const
{
    writeTextFile(folder_ + "/reply_extra", fields);
}

void TwitterFakeService::holdReplies() const { writeTextFile(folder_ + "/hold", ""); }

void TwitterFakeService::releaseReplies() const { writeTextFile(folder_ + "/release", ""); }

bool TwitterFakeService::isHoldingAReply() const { return access((folder_ + "/held").c_str(), F_OK) == 0; }

}  // namespace testing_support
