#include "support/loopback/PostcardFakeService.h"

#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/StringUtils.h"
#include "foundation/URL.h"

#include "services/DeviceFacts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <strings.h>

namespace testing_support {

namespace {

std::string decoded(const std::string& text) { return fnd::percentDecode(text).value_or(text); }

// "a=1&b=2", both sides percent-encoded, as pairs.
std::vector<std::pair<std::string, std::string>> decodedPairs(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const std::string& pair : fnd::componentsSeparatedByString(text, "&")) {
        const size_t equals = pair.find('=');
        if (equals != std::string::npos)
            result.emplace_back(decoded(pair.substr(0, equals)), decoded(pair.substr(equals + 1)));
    }
    return result;
}

std::map<std::string, std::string> decodedMap(const std::string& text)
{
    auto items = decodedPairs(text);
    return {items.begin(), items.end()};
}

// The id the client's first token is made from, where the device keeps it.
void writeDeviceIdentifier()
{
    const std::string path = fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(),
                                                                svc::DeviceFacts::kUniqueIdentifierFileName);
    if (!fnd::FileManager::writeFileAtomically(path, std::string(PostcardFakeService::kDeviceIdentifier)))
        throw std::runtime_error("cannot write the test device id to " + path);
}

std::vector<PostcardFakeService::Request> readRequestLog(const std::string& path)
{
    std::ifstream file(path);
    std::vector<PostcardFakeService::Request> result;
    for (std::string line; std::getline(file, line);) {
        const auto columns = fnd::componentsSeparatedByString(line, "\t");
        if (columns.size() != 9)
            continue;
        result.push_back({decoded(columns[0]), decoded(columns[1]), decoded(columns[2]), decodedPairs(columns[3]),
                          decoded(columns[4]), decodedMap(columns[5]), decodedMap(columns[6]), decodedMap(columns[7]),
                          decoded(columns[8])});
    }
    return result;
}

}  // namespace

std::unique_ptr<PostcardFakeService> PostcardFakeService::start()
{
    const std::string& certs = testCertificatesFolder();
    auto service = std::unique_ptr<PostcardFakeService>(new PostcardFakeService());
    service->folder_ = makeWorldReadableFolder("postcard");
    service->process_ = startPythonOnFreePort(KESTROVA_LOOPBACK_SUPPORT_DIR "/fake_postcard.py",
                                              {service->folder_, certs + "/localhost.pem", certs + "/localhost.key",
                                               kDeviceIdentifier, kHelloKey, kApplicationKey},
                                              service->folder_ + "/service.log", service->port_);
    if (!service->process_)
        throw std::runtime_error(serverStartFailure("the fake postcard service", service->folder_ + "/service.log"));
    writeSettingsFile(service->settingsText());
    writeDeviceIdentifier();
    return service;
}

std::string PostcardFakeService::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string PostcardFakeService::settingsWithoutService(const std::string& applicationKey)
{
    return "postcard_api_host = 127.0.0.1:" + std::to_string(freeLoopbackPort()) +
        "\npostcard_hello_key = " + kHelloKey + "\npostcard_application_key = " + applicationKey + "\n";
}

std::string PostcardFakeService::settingsText() const
{
    return "network_ca_file = " + testCertificatesFolder() + "/ca.pem\npostcard_api_host = " + host() +
        "\npostcard_analytics_url = https://" + host() + "\npostcard_hello_key = " + kHelloKey +
        "\npostcard_application_key = " + kApplicationKey + "\n";
}

void PostcardFakeService::enqueue(const std::string& path, const Reply& reply) const
{
    std::string key = path;
    std::replace(key.begin(), key.end(), '/', '_');
    char delay[32];
    std::snprintf(delay, sizeof delay, "%g", reply.delay);
    const std::string text = "status " + std::to_string(reply.status) + "\nfault " + reply.fault + "\ndelay " + delay +
        "\nlocation " + reply.location + "\ncontent-type " + reply.contentType + "\n\n" + reply.body;
    // Written under another name and renamed, so the service never takes half a script.
    const std::string name = folder_ + "/script/" + key + "-" + std::to_string(scripted_++);
    writeTextFile(name + ".new", text);
    if (std::rename((name + ".new").c_str(), name.c_str()) != 0)
        throw std::runtime_error("cannot script the fake postcard service");
}

void PostcardFakeService::dropScripted(const std::string& path) const
{
    std::string key = path;
    std::replace(key.begin(), key.end(), '/', '_');
    const std::string prefix = key + "-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/script", error)) {
        const std::string name = entry.path().filename().string();
        const std::string number = name.substr(std::min(prefix.size(), name.size()));
        // A script the service took is renamed first, so only untaken ones match.
        if (name.starts_with(prefix) && !number.empty() &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            std::filesystem::remove(entry.path(), error);
    }
}

void PostcardFakeService::enqueueJSON(const std::string& path, const std::string& json, int status) const
{
    Reply reply;
    reply.status = status;
    reply.body = json;
    enqueue(path, reply);
}

void PostcardFakeService::enqueueFault(const std::string& path, const std::string& fault,
                                       const std::string& location) const
{
    Reply reply;
    reply.fault = fault;
    reply.location = location;
    reply.body = "{\"result\": \"ok\", \"reference\": \"\", \"message\": \"\"}";
    enqueue(path, reply);
}

void PostcardFakeService::releaseOne() const { writeTextFile(folder_ + "/release", ""); }

void PostcardFakeService::releaseAll() const { writeTextFile(folder_ + "/release-all", ""); }

std::string PostcardFakeService::Request::header(const std::string& name) const
{
    for (const auto& [field, value] : headers)
        if (strcasecmp(field.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

std::vector<PostcardFakeService::Request> PostcardFakeService::requests() const
{
    return readRequestLog(folder_ + "/requests.log");
}

std::vector<PostcardFakeService::Request> PostcardFakeService::events() const
{
    return readRequestLog(folder_ + "/events.log");
}

std::vector<std::string> PostcardFakeService::uploadedPhotoSizes() const
{
    std::ifstream file(folder_ + "/photos.log");
    std::vector<std::string> sizes;
    for (std::string line; std::getline(file, line);)
        sizes.push_back(line);
    return sizes;
}

void PostcardFakeService::enqueueBillingNeedingACard() const
{
    enqueueJSON("/billing/info",
                R"({"result": "ok", "have_billinginfo": false, "credits_needed_to_buy": 1,)"
                R"( "credits_remain": 0, "credits_used": 0, "cost_of_needed_credits": 0.99})");
}

std::vector<PostcardFakeService::Request> PostcardFakeService::requestsTo(const std::string& path) const
{
    auto all = requests();
    std::erase_if(all, [&](const Request& request) { return request.path != path; });
    return all;
}

}  // namespace testing_support
