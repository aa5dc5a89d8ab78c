#include "support/loopback/TumblrFakeService.h"

#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include "foundation/StringUtils.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

std::unique_ptr<TumblrFakeService> TumblrFakeService::start()
{
    const std::string& certs = testCertificatesFolder();
    auto service = std::unique_ptr<TumblrFakeService>(new TumblrFakeService());
    service->folder_ = makeWorldReadableFolder("tumblr");
    service->process_ = startPythonOnFreePort(
        KESTROVA_LOOPBACK_SUPPORT_DIR "/fake_tumblr.py",
        {service->folder_, certs + "/localhost.pem", certs + "/localhost.key", kConsumerKey, kConsumerSecret},
        service->folder_ + "/service.log", service->port_);
    if (!service->process_)
        throw std::runtime_error(serverStartFailure("the fake Tumblr service", service->folder_ + "/service.log"));
    service->settings_ = "network_ca_file = " + certs + "/ca.pem\ntumblr_web_host = " + service->host() +
        "\ntumblr_api_host = " + service->host() + "\ntumblr_consumer_key = " + kConsumerKey +
        "\ntumblr_consumer_secret = " + kConsumerSecret + "\ntumblr_blog_domain = " + kBlogDomain +
        "\ntumblr_request_timeout = " + std::to_string(kRequestTimeout) + "\n";
    writeSettingsFile(service->settings_);
    return service;
}

std::string TumblrFakeService::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<TumblrFakeService::Request> TumblrFakeService::requests() const
{
    std::ifstream file(folder_ + "/requests.log");
    std::vector<Request> result;
    for (std::string line; std::getline(file, line);) {
        const auto columns = fnd::componentsSeparatedByString(line, "\t");
        if (columns.size() != 8)
            continue;
        result.push_back({columns[0], columns[1], columns[2], std::stoi(columns[3]), formFields(columns[4]), columns[5],
                          formFields(columns[6]), columns[7]});
    }
    return result;
}

std::vector<TumblrFakeService::Request> TumblrFakeService::requestsTo(const std::string& path) const
{
    auto all = requests();
    std::erase_if(all, [&](const Request& request) { return request.path != path; });
    return all;
}

void TumblrFakeService::failNextCall(const std::string& fate, const std::string& path) const
{
    writeTextFile(folder_ + "/fail_next", path.empty() ? fate : fate + " " + path);
}

void TumblrFakeService::setUserInfo(const std::string& json) const { writeTextFile(folder_ + "/user_info", json); }

void TumblrFakeService::setCallback(const std::string& url) const { writeTextFile(folder_ + "/callback", url); }

std::string TumblrFakeService::photo() const
{
    std::ifstream file(folder_ + "/photo.jpg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace testing_support
