#include "support/loopback/PromotionFakeService.h"

#include "support/SettingsFile.h"

#include "foundation/StringUtils.h"
#include "foundation/URL.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

namespace {

std::string decoded(const std::string& text) { return fnd::percentDecode(text).value_or(text); }

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else
            out += c;
    }
    return out + "\"";
}

}  // namespace

std::unique_ptr<PromotionFakeService> PromotionFakeService::start(const std::string& extraSettings)
{
    auto service = std::unique_ptr<PromotionFakeService>(new PromotionFakeService());
    service->folder_ = makeWorldReadableFolder("promotion");
    std::filesystem::create_directories(service->folder_ + "/scripts");
    std::filesystem::create_directories(service->folder_ + "/static");
    service->process_ =
        ServerProcess::start({"/usr/bin/python3", KESTROVA_LOOPBACK_SUPPORT_DIR "/fake_promotion.py", service->folder_},
                             service->folder_ + "/service.log", service->folder_ + "/port");
    if (!service->process_)
        throw std::runtime_error(serverStartFailure("the fake promotion service", service->folder_ + "/service.log"));
    std::ifstream(service->folder_ + "/port") >> service->port_;
    writeSettingsFile(service->settings() + extraSettings);
    return service;
}

void PromotionFakeService::stop()
{
    if (process_)
        process_->stop();
    process_.reset();
}

void PromotionFakeService::startAgain()
{
    stop();
    std::filesystem::remove(folder_ + "/port");
    process_ = ServerProcess::start(
        {"/usr/bin/python3", KESTROVA_LOOPBACK_SUPPORT_DIR "/fake_promotion.py", folder_, std::to_string(port_)},
        folder_ + "/service.log", folder_ + "/port");
    if (!process_)
        throw std::runtime_error(
            serverStartFailure("the fake promotion service, started again on port " + std::to_string(port_) + ",",
                               folder_ + "/service.log"));
}

std::string PromotionFakeService::rootURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string PromotionFakeService::imageURL(const std::string& name) const { return rootURL() + "static/" + name; }

std::string PromotionFakeService::settings() const
{
    return "promotion_service_url = " + rootURL() + "\npromotion_image_url = " + rootURL() +
        "static/\npromotion_reachability_host = 127.0.0.1\n";
}

std::vector<PromotionFakeService::Request> PromotionFakeService::requests() const
{
    std::ifstream file(folder_ + "/requests.log");
    std::vector<Request> result;
    for (std::string line; std::getline(file, line);) {
        const auto columns = fnd::componentsSeparatedByString(line, "\t");
        if (columns.size() != 5)
            continue;
        result.push_back({columns[0], decoded(columns[1]), decoded(columns[3]), formFields(decoded(columns[2])),
                          formFields(decoded(columns[4]))});
    }
    return result;
}

std::vector<PromotionFakeService::Request> PromotionFakeService::requestsTo(const std::string& path) const
{
    auto all = requests();
    std::erase_if(all, [&](const Request& request) { return request.path != path; });
    return all;
}

std::vector<std::map<std::string, std::string>> PromotionFakeService::feedbackForms() const
{
    std::ifstream file(folder_ + "/feedback.log");
    std::vector<std::map<std::string, std::string>> result;
    for (std::string line; std::getline(file, line);)
        result.push_back(formFields(line));
    return result;
}

static std::string scriptPath(const std::string& folder, std::string path)
{
    path.erase(0, path.find_first_not_of('/'));
    std::replace(path.begin(), path.end(), '/', '_');
    return folder + "/scripts/" + path;
}

void PromotionFakeService::script(const std::string& path, int status, const std::string& body,
                                  const std::string& fault, const std::string& contentType) const
{
    if (fault == "held")
        armHold();
    const std::string target = scriptPath(folder_, path);
    writeTextFile(target + ".new",
                  "{\"status\": " + std::to_string(status) + ", \"body\": " + jsonString(body) +
                      ", \"content_type\": " + jsonString(contentType) + ", \"fault\": " + jsonString(fault) + "}");
    std::filesystem::rename(target + ".new", target);
}

void PromotionFakeService::unscript(const std::string& path) const
{
    std::filesystem::remove(scriptPath(folder_, path));
}

void PromotionFakeService::releaseHeldAnswers() const { writeTextFile(folder_ + "/release", ""); }

void PromotionFakeService::armHold() const
{
    std::filesystem::remove(folder_ + "/release");
    std::filesystem::remove(folder_ + "/held");
}

bool PromotionFakeService::isHoldingAnAnswer() const { return access((folder_ + "/held").c_str(), F_OK) == 0; }

void PromotionFakeService::addImage(const std::string& name, const std::string& bytes) const
{
    writeTextFile(folder_ + "/static/" + name, bytes);
}

void PromotionFakeService::holdImage(const std::string& name, const std::string& bytes) const
{
    addImage(name, bytes);
    armHold();
    const std::string target = scriptPath(folder_, "/static/" + name);
    writeTextFile(target + ".new",
                  "{\"status\": 200, \"static\": " + jsonString(name) +
                      ", \"content_type\": \"image/png\", \"fault\": \"held\"}");
    std::filesystem::rename(target + ".new", target);
}

}  // namespace testing_support
