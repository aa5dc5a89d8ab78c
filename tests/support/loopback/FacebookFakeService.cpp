#include "support/loopback/FacebookFakeService.h"

#include "support/SettingsFile.h"
#include "support/loopback/TestServers.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/Settings.h"
#include "foundation/URL.h"
#include "network/NetworkErrors.h"
#include "network/ProxySettings.h"
#include "network/Resolver.h"
#include "network/URLConnection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

const std::string kPhotoFile = KESTROVA_LOOPBACK_SUPPORT_DIR "/facebook_photo.jpg";

// The fake's names lead to 127.0.0.1; numeric addresses are taken as they
// are; any other name is unknown, so that no lookup leaves the machine.
class FakeFacebookNames final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int port) override
    {
        static const char* const names[] = {FacebookFakeService::kGraphName, FacebookFakeService::kRESTName,
                                            FacebookFakeService::kPictureCDNName, FacebookFakeService::kObjectCDNName,
                                            FacebookFakeService::kLookalikeName};
        if (std::find(std::begin(names), std::end(names), host) != std::end(names))
            return std::vector<net::SocketAddress>{net::SocketAddress::ipv4("127.0.0.1", port)};
        in6_addr numeric;
        if (inet_pton(AF_INET, host.c_str(), &numeric) == 1 || inet_pton(AF_INET6, host.c_str(), &numeric) == 1)
            return net::Resolver::system()->resolve(host, port);
        return fnd::Error::make(net::kCFNetworkErrorDomain, net::kCFErrorCannotFindHost,
                                "the fake Facebook service knows no name " + host);
    }
};

std::string settingsFilePath()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), fnd::Settings::kFileName);
}

std::optional<std::string> readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::pair<std::string, std::string>> pairsOf(const fnd::Value& list)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const fnd::Value& pair : list.arrayValue())
        pairs.emplace_back(pair[0].string(), pair[1].string());
    return pairs;
}

std::map<std::string, std::string> stringsOf(const fnd::Value& dictionary)
{
    std::map<std::string, std::string> strings;
    for (const auto& [name, value] : dictionary.dictionaryValue())
        strings[name] = value.string();
    return strings;
}

FacebookFakeService::Request requestOf(const fnd::Value& record)
{
    FacebookFakeService::Request request;
    request.method = record["method"].string();
    request.host = record["host"].string();
    request.authority = record["authority"].string();
    request.path = record["path"].string();
    request.query = pairsOf(record["query"]);
    request.form = pairsOf(record["form"]);
    request.headers = stringsOf(record["headers"]);
    request.cookies = stringsOf(record["cookies"]);
    for (const fnd::Value& part : record["parts"].arrayValue()) {
        const fnd::Value* filename = part.find("filename");
        request.parts.push_back({part["name"].string(), filename ? filename->string() : std::string{},
                                 part["type"].string(), part["data"].data()});
    }
    request.body = record["body"].data();
    request.route = record["route"].string();
    request.hit = record["hit"].intValue();
    request.status = record["status"].intValue();
    return request;
}

void removeFile(const std::string& path) { std::remove(path.c_str()); }

}  // namespace

std::string FacebookFakeService::pngPath(int width, int height, uint32_t rgb)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", rgb & 0xffffffu);
    return "/png/" + std::to_string(width) + "x" + std::to_string(height) + "/" + colour + ".png";
}

std::array<uint32_t, 4> FacebookFakeService::photoPattern(const std::string& photoID)
{
    // The same colours as fake_facebook.py's PHOTO_PATTERNS.
    static const std::map<std::string, std::array<uint32_t, 4>> patterns = {
        {"5201", {0xff0000, 0x00ff00, 0x0000ff, 0xffffff}},
        {"5202", {0xffff00, 0x00ffff, 0xff00ff, 0x000000}},
        {"5203", {0xff8000, 0x8000ff, 0x008080, 0x808080}},
        {kMissingFullSizePhotoID, {0x804000, 0x004080, 0x408000, 0xc0c0c0}},
    };
    auto found = patterns.find(photoID);
    if (found == patterns.end())
        throw std::invalid_argument("the fake Facebook service has no photo files for " + photoID);
    return found->second;
}

std::string FacebookFakeService::albumPhotosPath(const std::string& albumID) { return "/" + albumID + "/photos"; }

std::string FacebookFakeService::photoImagePath(const std::string& photoID, int width, int height)
{
    return "/photos/" + photoID + "/" + std::to_string(width) + "x" + std::to_string(height) + ".png";
}

std::unique_ptr<FacebookFakeService> FacebookFakeService::start(const std::string& extraSettings)
{
    const std::string& certs = testCertificatesFolder();
    auto service = std::unique_ptr<FacebookFakeService>(new FacebookFakeService());
    service->folder_ = makeWorldReadableFolder("facebook");
    service->process_ = startPythonOnFreePort(
        KESTROVA_LOOPBACK_SUPPORT_DIR "/fake_facebook.py",
        {service->folder_, certs + "/facebook.pem", certs + "/facebook.key", kPhotoFile, kObjectJSON},
        service->folder_ + "/service.log", service->port_);
    if (!service->process_)
        throw std::runtime_error(serverStartFailure("the fake Facebook service", service->folder_ + "/service.log"));
    service->previousSettings_ = readText(settingsFilePath());
    const std::string port = std::to_string(service->port_);
    writeSettingsFile("network_ca_file = " + certs + "/ca.pem\nfacebook_app_id = " + kAppID +
                      "\nfacebook_graph_host = " + service->authority(kGraphName) + "\nfacebook_rest_host = " +
                      service->authority(kRESTName) + "\nfacebook_picture_host = " + service->authority(kGraphName) +
                      "\nfacebook_web_host = 127.0.0.1:" + port + "\nfacebook_login_host = 127.0.0.1" +
                      "\nfacebook_cdn_suffixes = " + kCDNSuffixes + "\n" + extraSettings + "\n");
    net::URLConnection::setResolver(std::make_shared<FakeFacebookNames>());
    net::URLConnection::setProxySettings(net::ProxySettings::fromEnvironment({}));
    return service;
}

FacebookFakeService::~FacebookFakeService()
{
    process_.reset();
    net::URLConnection::setResolver(nullptr);
    net::URLConnection::setProxySettings(nullptr);
    if (previousSettings_)
        writeSettingsFile(*previousSettings_);
    else {
        removeFile(settingsFilePath());
        fnd::Settings::resetSharedForTesting();
    }
}

std::string FacebookFakeService::authority(const std::string& name) const { return name + ":" + std::to_string(port_); }

std::string FacebookFakeService::url(const std::string& name, const std::string& pathAndQuery) const
{
    return "https://" + authority(name) + pathAndQuery;
}

fnd::Data FacebookFakeService::photoJPEG()
{
    auto bytes = fnd::FileManager::readFile(kPhotoFile);
    if (!bytes.ok())
        throw std::runtime_error("cannot read " + kPhotoFile + ": " + bytes.error().localizedDescription());
    return bytes.value();
}

std::string FacebookFakeService::routeFolder(const std::string& name, const std::string& path) const
{
    return folder_ + "/routes/" + fnd::percentEncode(name + path);
}

void FacebookFakeService::script(const std::string& name, const std::string& path, const Reply& reply) const
{
    const std::string folder = routeFolder(name, path);
    std::filesystem::create_directories(folder);
    // The folder itself stays: a reply waiting there keeps its count in it.
    for (const char* file :
         {"status", "content_type", "body", "redirect", "delay", "cut", "reset", "hold", "drop", "endless", "release"})
        removeFile(folder + "/" + file);
    const auto put = [&](const char* file, const auto& value) {
        if (value) {
            std::ostringstream text;
            text << *value;
            writeTextFile(folder + "/" + file, text.str());
        }
    };
    const auto flag = [&](const char* file, bool on) {
        if (on)
            writeTextFile(folder + "/" + file, "");
    };
    put("status", reply.status);
    put("content_type", reply.contentType);
    put("body", reply.body);
    put("redirect", reply.redirect);
    put("delay", reply.delaySeconds);
    put("cut", reply.cutAfter);
    put("reset", reply.resetAfter);
    flag("hold", reply.hold);
    flag("drop", reply.drop);
    flag("endless", reply.endless);
}

void FacebookFakeService::holdReplies(const std::string& name, const std::string& path) const
{
    const std::string folder = routeFolder(name, path);
    std::filesystem::create_directories(folder);
    removeFile(folder + "/release");
    writeTextFile(folder + "/hold", "");
}

void FacebookFakeService::releaseReplies(const std::string& name, const std::string& path) const
{
    const std::string folder = routeFolder(name, path);
    std::filesystem::create_directories(folder);
    removeFile(folder + "/hold");
    writeTextFile(folder + "/release", "");
}

int FacebookFakeService::heldReplies(const std::string& name, const std::string& path) const
{
    const auto count = readText(routeFolder(name, path) + "/held");
    return count && !count->empty() ? std::stoi(*count) : 0;
}

std::optional<std::string> FacebookFakeService::Request::header(const std::string& lowerCaseName) const
{
    auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::vector<FacebookFakeService::Request> FacebookFakeService::requests() const
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/requests")) {
        const std::string file = entry.path().filename().string();
        if (file.front() != '.')  // a record still being written
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    std::vector<Request> result;
    for (const std::string& file : files) {
        auto record = fnd::PropertyList::propertyListWithContentsOfFile(file);
        if (!record.ok())
            throw std::runtime_error("unreadable request record " + file + ": " +
                                     record.error().localizedDescription());
        result.push_back(requestOf(record.value()));
    }
    return result;
}

std::vector<FacebookFakeService::Request> FacebookFakeService::requestsTo(const std::string& name,
                                                                          const std::string& path) const
{
    auto all = requests();
    std::erase_if(all, [&](const Request& request) { return request.route != name + path; });
    return all;
}

int FacebookFakeService::hitCount(const std::string& name, const std::string& path) const
{
    return static_cast<int>(requestsTo(name, path).size());
}

// --- Graph and REST

void FacebookFakeService::setGraphTableEntry(const char* table, const std::string& token, fnd::Value value)
{
    fnd::Value entries = graphTables_[table].isDictionary() ? graphTables_[table] : fnd::Value::dictionary();
    entries.set(token, std::move(value));
    graphTables_.set(table, std::move(entries));
    const std::string folder = folder_ + "/graph";
    std::filesystem::create_directories(folder);
    // Written whole under a temporary name: the service reads it at every call.
    if (auto written = fnd::PropertyList::writePropertyList(graphTables_, folder + "/tables.plist"); !written)
        throw std::runtime_error("cannot write the fake's Graph tables: " + written.error().localizedDescription());
}

void FacebookFakeService::setGraphUser(const std::string& token, const GraphUser& user)
{
    fnd::Value::Array permissions(user.permissions.begin(), user.permissions.end());
    setGraphTableEntry(
        "users", token,
        fnd::Value::dictionary(
            {{"id", user.id}, {"name", user.name}, {"permissions", fnd::Value(std::move(permissions))}}));
}

void FacebookFakeService::revokeToken(const std::string& token, int code)
{
    setGraphTableEntry("revoked", token, code);
}

void FacebookFakeService::setExtensionReply(const std::string& token, const fnd::Value& reply)
{
    setGraphTableEntry("extended", token, reply);
}

}  // namespace testing_support
