#include "network/PACFetch.h"

#include "network/NetworkErrors.h"
#include "network/PACScript.h"
#include "network/TextDecoding.h"
#include "network/URLConnection.h"

#include "foundation/Log.h"
#include "foundation/Thread.h"

#include <algorithm>
#include <functional>
#include <iterator>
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
                                                          std::shared_ptr<Resolver> resolver, PACLimits limits,
                                                          URLConnection::SynchronousStop* stop)
{
    // A script larger than the interpreter's heap could not run anyway.
    URLConnection::SynchronousStop never;
    auto loaded =
        URLConnection::sendSynchronousRequestWithoutProxy(URLRequest(pacURL), limits.heapBytes, stop ? *stop : never);
    // A stop asked for by a cancelled request is no fault of the script's.
    const bool stopped = fnd::Thread::current()->isCancelled() || (stop && stop->stopped());
    int status = loaded.response ? loaded.response->statusCode() : 0;
    if (loaded.error || status < 200 || status > 299) {
        if (!stopped)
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
    if (!proxies && !fnd::Thread::current()->isCancelled())
        logFailureOnce(pacURL, loaded.data, proxies.error());
    return proxies;
}

std::shared_ptr<PACLookup> PACLookup::start(const fnd::URL& url, const fnd::URL& pacURL,
                                            std::shared_ptr<Resolver> resolver, fnd::RunLoop& loop, std::string mode,
                                            Completion completion, PACLimits limits)
{
    auto lookup = std::shared_ptr<PACLookup>(new PACLookup(std::move(completion)));
    // The worker holds the lookup (its download's stop) until its body ends.
    auto worker = fnd::Thread::create(
        [lookup, url, pacURL, resolver = std::move(resolver), loop = loop.weak_from_this(), mode, limits] {
            auto found = proxiesForURLFromPAC(url, pacURL, resolver, limits, &lookup->download_);
            // A failed or stopped script means direct; a PAC entry in a
            // script's answer cannot be followed.
            std::vector<ProxyEntry> proxies;
            if (found)
                std::copy_if(found->begin(), found->end(), std::back_inserter(proxies),
                             [](const ProxyEntry& entry) { return !entry.pacURL; });
            if (auto alive = loop.lock())
                alive->post([lookup, proxies = std::move(proxies)] { lookup->deliver(proxies); }, mode);
        },
        "PAC lookup");
    lookup->worker_ = worker;
    worker->start();
    return lookup;
}

void PACLookup::cancel()
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        cancelled_ = true;
        // What the completion holds goes now, not when the worker ends.
        completion_ = nullptr;
    }
    if (auto worker = worker_.lock())
        worker->cancel();
    download_.stop();
}

void PACLookup::deliver(std::vector<ProxyEntry> proxies)
{
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || !completion_)
            return;
        completion = std::move(completion_);
        completion_ = nullptr;
    }
    // Called without the lock: the owner's own lock, which its cancel takes
    // before this lookup's, guards what the completion does.
    completion(std::move(proxies));
}

}  // namespace net
