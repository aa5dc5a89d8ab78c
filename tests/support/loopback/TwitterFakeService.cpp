#include "support/loopback/TwitterFakeService.h"

#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include "foundation/StringUtils.h"
#include "foundation/URL.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

std::unique_ptr<TwitterFakeService> TwitterFakeService::start()
{
    const std::string& certs = testCertificatesFolder();
    auto service = std::unique_ptr<TwitterFakeService>(new TwitterFakeService());
    service->folder_ = makeWorldReadableFolder("twitter");
    service->process_ =
        ServerProcess::startOnFreePorts(2, service->folder_ + "/service.log", [&](const std::vector<int>& ports) {
            service->port_ = ports[0];
            service->imagePort_ = ports[1];
            return std::vector<std::string>{"/usr/bin/python3",
                                            KESTROVA_LOOPBACK_SUPPORT_DIR "/fake_twitter.py",
                                            std::to_string(service->port_),
                                            service->folder_,
                                            certs + "/localhost.pem",
                                            certs + "/localhost.key",
                                            kConsumerKey,
                                            kConsumerSecret,
                                            std::to_string(service->imagePort_),
                                            kImageHostKey};
        });
    if (!service->process_)
        throw std::runtime_error(serverStartFailure("the fake Twitter service", service->folder_ + "/service.log"));
    const std::string byAddress = "127.0.0.1:" + std::to_string(service->port());
    service->settings_ = "network_ca_file = " + certs + "/ca.pem\ntwitter_signin_host = " + service->host() +
        "\ntwitter_api_host = " + byAddress + "\ntwitter_web_host = " + byAddress +
        "\ntwitter_image_host = " + service->imageHost() + "\ntwitter_image_host_key = " + kImageHostKey +
        "\ntwitter_consumer_key = " + kConsumerKey + "\ntwitter_consumer_secret = " + kConsumerSecret + "\n";
    writeSettingsFile(service->settings_);
    return service;
}

std::string TwitterFakeService::host() const { return "localhost:" + std::to_string(port_); }

std::string TwitterFakeService::imageHost() const { return "127.0.0.1:" + std::to_string(imagePort_); }

std::vector<TwitterFakeService::Request> TwitterFakeService::requests() const
{
    std::ifstream file(folder_ + "/requests.log");
    std::vector<Request> result;
    for (std::string line; std::getline(file, line);) {
        const auto columns = fnd::componentsSeparatedByString(line, "\t");
        if (columns.size() != 6)
            continue;
        result.push_back(
            {columns[0], columns[1], columns[2], std::stoi(columns[3]), formFields(columns[4]), columns[5]});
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

void TwitterFakeService::refuseFollows() const { writeTextFile(folder_ + "/fail_follow", ""); }

void TwitterFakeService::addToNextReply(const std::string& fields) const
{
    writeTextFile(folder_ + "/reply_extra", fields);
}

void TwitterFakeService::holdReplies() const { writeTextFile(folder_ + "/hold", ""); }

void TwitterFakeService::releaseReplies() const { writeTextFile(folder_ + "/release", ""); }

bool TwitterFakeService::isHoldingAReply() const { return access((folder_ + "/held").c_str(), F_OK) == 0; }

void TwitterFakeService::setNextImageReply(const std::string& mode) const
{
    writeTextFile(folder_ + "/image_reply", mode);
}

std::string TwitterFakeService::uploadBody() const
{
    std::ifstream file(folder_ + "/upload.body", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::map<std::string, std::string> TwitterFakeService::uploadHeaders() const
{
    std::ifstream file(folder_ + "/upload.headers");
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(file, line);)
        if (const size_t colon = line.find(": "); colon != std::string::npos)
            fields[line.substr(0, colon)] = line.substr(colon + 2);
    return fields;
}

}  // namespace testing_support
