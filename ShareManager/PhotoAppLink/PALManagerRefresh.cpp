// The partners' list and icons fetched from the hand-off service, on a
// worker. Everything fetched is outside data: bodies are bounded, icon
// addresses other than http(s) are refused, and only images are cached.

#include "ShareManager/PhotoAppLink/PALManager.h"

#include "network/URLConnection.h"
#include "network/URLRequest.h"

#include "graphics/Image.h"

#include "foundation/Exception.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/Settings.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"

#include <exception>

namespace {

constexpr std::string_view kListPath = "/photoapplink.plist";

// A GET of `address` (http or https only), its body when the reply is a 200
// within the size bound; otherwise nothing, logged with `what`.
std::optional<fnd::Data> fetchBounded(const std::string& address, double timeout, std::string_view what,
                                      net::HTTPHeaderFields extraFields = {},
                                      std::optional<net::HTTPURLResponse>* response = nullptr)
{
    auto url = fnd::URL::parse(address);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        fnd::log(std::string(what) + ": only http and https addresses are fetched, not \"" + address + "\"");
        return std::nullopt;
    }
    net::URLRequest request(*url, net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, timeout);
    request.allHTTPHeaderFields() = std::move(extraFields);
    auto result = net::URLConnection::sendSynchronousRequest(request, PALManager::kMaxFetchBytes);
    if (response)
        *response = result.response;
    if (result.error) {
        fnd::log(std::string(what) + " " + address + " failed: " + result.error->localizedDescription());
        return std::nullopt;
    }
    if (!result.response || result.response->statusCode() != 200) {
        fnd::log(std::string(what) + " " + address + ": status " +
                 (result.response ? std::to_string(result.response->statusCode()) : std::string("none")));
        return std::nullopt;
    }
    return std::move(result.data);
}

void storeValidator(fnd::UserDefaults& defaults, std::string_view key, const std::optional<std::string>& value)
{
    if (value)
        defaults.setObject(fnd::Value(*value), key);
    else
        defaults.removeObjectForKey(key);
}

}  // namespace

std::shared_ptr<fnd::Thread> PALManager::updateSupportedAppsInBackground()
{
    forgetSupportedApps();
    const fnd::Value last = fnd::UserDefaults::standard().objectForKey(kPALLastUpdateDateKey);
    const bool due = !last.isDate() || fnd::Date::now().timeIntervalSince(last.date()) > kListLifetime;
    auto self = shared_from_this();
    auto thread = fnd::Thread::create(
        [self, due] {
            if (due)
                self->requestSupportedAppURLSchemesUpdate();
            else
                self->downloadAndCacheIconsForAllApps();
        },
        "PhotoAppLink refresh");
    thread->start();
    return thread;
}

void PALManager::requestSupportedAppURLSchemesUpdate()
{
    // The edge of a worker: nothing may escape it.
    try {
        fetchList();
    } catch (const std::exception& e) {
        fnd::log(std::string("Caught exception in -[PALManager requestSupportedAppURLSchemesUpdate]: ") + e.what());
        return;
    }
    downloadAndCacheIconsForAllApps();
}

void PALManager::fetchList()
{
    const std::string host = fnd::Settings::shared().string(kPhotoAppLinkHostSetting);
    if (host.empty()) {
        fnd::log("the partners' list is not fetched: the setting " + std::string(kPhotoAppLinkHostSetting) +
                 " is not set");
        return;
    }
    auto& defaults = fnd::UserDefaults::standard();
    net::HTTPHeaderFields fields;
    if (auto modified = defaults.stringForKey(kPALPlistLastModifiedDateKey))
        fields.set("If-Modified-Since", *modified);
    if (auto tag = defaults.stringForKey(kPALPlistLastETagKey))
        fields.set("If-None-Match", *tag);
    std::optional<net::HTTPURLResponse> response;
    auto body = fetchBounded("http://" + host + std::string(kListPath), fetchTimeout_, "the partners' list",
                             std::move(fields), &response);
    if (!body)
        return;
    const auto& headers = response->allHeaderFields();
    storeValidator(defaults, kPALPlistLastModifiedDateKey, headers.value("Last-Modified"));
    auto tag = headers.value("ETag");
    storeValidator(defaults, kPALPlistLastETagKey, tag ? tag : headers.value("Etag"));
    auto list = fnd::PropertyList::propertyListWithData(*body);
    if (!list || !list->isDictionary()) {
        fnd::log("the partners' list is no dictionary; the stored list is kept");
    } else {
        defaults.setObject(*list, kPALPListDictionaryKey);
        defaults.setObject(fnd::Value(fnd::Date::now()), kPALLastUpdateDateKey);
        forgetSupportedApps();
    }
    defaults.synchronize();
}

void PALManager::downloadAndCacheIconsForAllApps()
{
    try {
        createAppIconCacheDirectory();
        const fnd::Value stored = fnd::UserDefaults::standard().objectForKey(kPALPListDictionaryKey);
        const fnd::Value* entries = stored.isDictionary() ? stored.find("supportedApps") : nullptr;
        if (!entries || !entries->isArray())
            return;
        for (const fnd::Value& entry : entries->arrayValue()) {
            const fnd::Value* bundleID = entry.isDictionary() ? entry.find("bundleID") : nullptr;
            const auto address = PALAppInfo::thumbnailURLOf(entry);
            if (!bundleID || !bundleID->isString() || !address)
                continue;
            const auto path = cachedIconPath(bundleID->string(), *address);
            if (!path || fnd::FileManager::fileExists(*path))
                continue;
            auto bytes = fetchBounded(*address, fetchTimeout_, "the icon");
            if (!bytes || !gfx::Image::decode(*bytes)) {
                if (bytes)
                    fnd::log("the icon " + *address + " is no image; skipped");
                continue;
            }
            if (auto written = fnd::FileManager::writeFileAtomically(*path, *bytes); !written)
                fnd::log("the icon " + *path + " cannot be written: " + written.error().localizedDescription());
        }
    } catch (const std::exception& e) {
        fnd::log(std::string("Caught exception in -[PALManager downloadAndCacheIconsForAllApps]: ") + e.what());
    }
}
