#include "support/loopback/FlickrFakeService.h"

#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/TestServers.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

namespace {

std::string readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace

std::unique_ptr<FlickrFakeService> FlickrFakeService::start()
{
    const std::string& certs = testCertificatesFolder();
    auto service = std::unique_ptr<FlickrFakeService>(new FlickrFakeService());
    service->folder_ = makeWorldReadableFolder("flickr");
    // "RS": the OAuth path's request token secret, which these tests never use.
    service->process_ = startPythonOnFreePort(fixturePath("webclient/fake_flickr.py"),
                                              {service->folder_, certs, kAPIKey, kSharedSecret, "RS"},
                                              service->folder_ + "/service.log", service->port_);
    if (!service->process_)
        throw std::runtime_error(serverStartFailure("the fake Flickr service", service->folder_ + "/service.log"));
    const std::string root = service->root();
    service->settings_ = "network_ca_file = " + certs + "/ca.pem\nflickr_rest_endpoint = " + root +
        "/services/rest/\nflickr_auth_endpoint = " + root + "/services/auth/\nflickr_upload_endpoint = " + root +
        "/services/upload/\nflickr_api_key = " + kAPIKey + "\nflickr_shared_secret = " + kSharedSecret + "\n";
    writeSettingsFile(service->settings_);
    return service;
}

std::string FlickrFakeService::root() const { return "https://127.0.0.1:" + std::to_string(port_); }

void FlickrFakeService::setCallback(const std::string& url) const { writeTextFile(folder_ + "/callback", url); }

std::vector<std::map<std::string, std::string>> FlickrFakeService::signInQueries() const
{
    std::istringstream lines(readWholeFile(folder_ + "/auth.log"));
    std::vector<std::map<std::string, std::string>> queries;
    for (std::string line; std::getline(lines, line);)
        queries.push_back(formFields(line));
    return queries;
}

std::string FlickrFakeService::uploadBody() const { return readWholeFile(folder_ + "/upload.body"); }

std::string FlickrFakeService::uploadFields() const { return readWholeFile(folder_ + "/upload.fields"); }

bool FlickrFakeService::isHoldingAReply() const { return access((folder_ + "/held").c_str(), F_OK) == 0; }

void FlickrFakeService::releaseReplies() const { writeTextFile(folder_ + "/release", ""); }

}  // namespace testing_support
