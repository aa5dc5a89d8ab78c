#include "network/PACFetch.h"

#include "network/NetworkErrors.h"
#include "network/PACScript.h"
#include "network/TextDecoding.h"
#include "network/URLConnection.h"

#include "foundation/Log.h"
#include "foundation/Thread.h"

#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace net {

namespace {

// A failing script fails the same way for every request it is asked about:
// its failure is logged the first time only, for each script text at each
// address (a script changed on its server is a new script).
void logFailureOnce(const fnd::URL& pacURL, const fnd::Data& script, const fnd::Error& error)
{
    static std::mutex mutex;
    static std::unordered_set<size_t> logged;
    constexpr size_t kRemembered = 1024;  // scripts change rarely; forgetting costs one repeated line
    std::string_view bytes(reinterpret_cast<const char*>(script.data()), script.size());
    size_t key = std::hash<std::string>{}(pacURL.absoluteString()) * 31 + std::hash<std::string_view>{}(bytes);
    {
        std::lock_guard lock(mutex);
        if (logged.size() >= kRemembered)
            logged.clear();
        if (!logged.insert(key).second)
            return;
    }
    fnd::log("The proxy script " + pacURL.absoluteString() + " cannot be used: " + error.localizedDescription());
}

}  // namespace

fnd::Result<std::vector<ProxyEntry>> proxiesForURLFromPAC(const fnd::URL& url, const fnd::URL& pacURL,
                                                          std::shared_ptr<Resolver> resolver, PACLimits limits)
{
    auto loaded = URLConnection::sendSynchronousRequestWithoutProxy(URLRequest(pacURL));
    int status = loaded.response ? loaded.response->statusCode() : 0;
    if (loaded.error || status < 200 || status > 299) {
        fnd::log("The proxy script " + pacURL.absoluteString() + " could not be fetched (" +
                 (loaded.error ? loaded.error->localizedDescription() : "status " + std::to_string(status)) +
                 "); going direct");
        return std::vector<ProxyEntry>{};
    }
    auto script = decodeText(loaded.data, loaded.response->textEncodingName());
    fnd::Result<std::vector<ProxyEntry>> proxies =
        fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorPACScript,
                         "the proxy script " + pacURL.absoluteString() + " is not valid " +
                             loaded.response->textEncodingName().value_or("UTF-8") + " text");
    if (script)
        proxies = PACScript::proxiesForURL(*script, url, std::move(resolver), limits);
    // A stop asked for by a cancelled request is no fault of the script's.
    if (!proxies && !fnd::Thread::current()->isCancelled())
        logFailureOnce(pacURL, loaded.data, proxies.error());
    return proxies;
}

}  // namespace net
