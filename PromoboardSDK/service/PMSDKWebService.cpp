#include "PromoboardSDK/service/PMSDKWebService.h"

#include "PromoboardSDK/json/PMJSONDeserializer.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMStringUtils.h"

#include "network/RequestFailure.h"
#include "network/URLErrors.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/Thread.h"
#include "foundation/URL.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace {

// How long the exit waits for cancelled requests to end: 2 s in 10 ms steps.
constexpr auto kExitWaitStep = std::chrono::milliseconds(10);
constexpr int kExitWaitSteps = 200;

// Service number -> path under the service's root.
const std::map<int, std::string_view> kServicePaths = {
    {101, "ws/sdk/ios/v1/test1.php"},
    {102, "ws/sdk/ios/v1/test2.php"},
    {103, "ws/sdk/ios/v1/test3.php"},
    {104, "ws/sdk/ios/v1/test4.php"},
    {200, "ws/generic/dictionary.php"},
    {300, "ws/sdk/generic/v1/notifications.php"},
    {301, "ws/sdk/generic/v1/setevents.php"},
    {302, "ws/sdk/generic/v1/push_registration.php"},
    {303, "ws/sdk/generic/v1/badge_management.php"},
};

// Whether the setting's problem was logged: once, as every request would
// meet it again.
std::atomic<bool> serviceRootProblemLogged = false;

std::string serviceRoot()
{
    fnd::Result<std::string> read = fnd::Settings::shared().url(PMSDKWebService::kServiceURLSetting, {"http", "https"});
    if (!read) {
        if (!serviceRootProblemLogged.exchange(true))
            fnd::log("promotion requests: " + read.error().localizedDescription());
        return {};
    }
    std::string root = std::move(*read);
    if (root.empty()) {
        if (!serviceRootProblemLogged.exchange(true))
            fnd::log("promotion requests: " + std::string(PMSDKWebService::kServiceURLSetting) + " is not set in " +
                     fnd::Settings::filePath() + "; every request fails");
        return root;
    }
    if (root.back() != '/')
        root += '/';
    return root;
}

// The error carried in a tagged answer's "data".
fnd::Value errorValue(const fnd::Error& error)
{
    return fnd::Value::dictionary({{"domain", error.domain}, {"code", error.code}, {"userInfo", error.userInfo}});
}

}  // namespace

PMSDKWebService& PMSDKWebService::sharedInstance()
{
    // Never freed: request threads may still answer while the process ends.
    static auto* instance = [] {
        auto* service = new std::shared_ptr<PMSDKWebService>(new PMSDKWebService());
        (*service)->makeProbe();
        // The request threads read the settings, which the process's static
        // destructors free: the requests still in flight end before those
        // run. An exit handler runs only before the destructors of what was
        // made before it, so the network layer, whose state is first made
        // by a later request, keeps that state for the whole process.
        std::atexit([] { sharedInstance().endAtExit(); });
        return service;
    }();
    return **instance;
}

PMSDKWebService::PMSDKWebService()
    : sharedQueue_(std::make_shared<fnd::OperationQueue>()), orderedQueue_(std::make_shared<fnd::OperationQueue>())
{
    sharedQueue_->setMaxConcurrentOperationCount(kMaxConcurrentOperationCount);
    sharedQueue_->setName("promotion requests");
    orderedQueue_->setMaxConcurrentOperationCount(1);
    orderedQueue_->setName("promotion requests in order");
    reachabilityObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        PMPBReachability::kNetworkReachabilityChangedNotification, nullptr,
        [this](const fnd::Notification& notification) { reachabilityChanged(notification.object()); });
}

void PMSDKWebService::makeProbe()
{
    std::string host = fnd::Settings::shared().string(kReachabilityHostSetting);
    if (host.empty()) {
        if (auto root = fnd::URL::parse(serviceRoot()))
            host = root->host();
    }
    auto probe = PMPBReachability::reachabilityWithHostName(host);
    {
        std::lock_guard lock(probeLock_);
        if (hostReach_)
            hostReach_->stopNotifier();
        hostReach_ = probe;
    }
    if (probe && !probe->startNotifier())
        fnd::log("promotion requests: the reachability of " + host + " cannot be watched");
}

std::shared_ptr<PMPBReachability> PMSDKWebService::hostReach() const
{
    std::lock_guard lock(probeLock_);
    return hostReach_;
}

size_t PMSDKWebService::operationCount() const
{
    return sharedQueue_->operationCount() + orderedQueue_->operationCount();
}

void PMSDKWebService::cancelAllOperations()
{
    sharedQueue_->cancelAllOperations();
    orderedQueue_->cancelAllOperations();
}

void PMSDKWebService::endRequests()
{
    cancelAllOperations();
    // An answer in flight may post to the main thread and wait for it (the
    // texts' notification does), so the main thread turns its loop while the
    // requests end instead of blocking: blocking would wait for ever.
    if (fnd::Thread::isMainThread())
        fnd::RunLoop::main().runUntil([this] { return operationCount() == 0; }, 60);
    sharedQueue_->waitUntilAllOperationsAreFinished();
    orderedQueue_->waitUntilAllOperationsAreFinished();
}

void PMSDKWebService::endAtExit()
{
    std::shared_ptr<PMPBReachability> probe;
    {
        std::lock_guard lock(probeLock_);
        probe = std::move(hostReach_);
    }
    if (probe)
        probe->stopNotifier();
    probe.reset();
    // The main loop must not turn here: the blocks queued on it would run
    // against statics and thread-locals the exit has already destroyed. The
    // requests are cancelled and given a moment to end; one that waits on the
    // main thread to answer stays blocked until the process is gone.
    cancelAllOperations();
    for (int waited = 0; operationCount() > 0 && waited < kExitWaitSteps; ++waited)
        std::this_thread::sleep_for(kExitWaitStep);
}

void PMSDKWebService::resetForTesting()
{
    endRequests();
    {
        std::lock_guard lock(lookup_);
        lookupEntries_.clear();
    }
    connected_ = false;
    serviceUnreachable_ = false;
    failureLog_.forgetAll();
    serviceRootProblemLogged = false;
    makeProbe();
}

bool PMSDKWebService::isConnected() { return sharedInstance().connected(); }

bool PMSDKWebService::serviceUnreachable() { return sharedInstance().serviceUnreachable_; }

void PMSDKWebService::reachabilityChanged(const void* object)
{
    if (!object)
        return;
    const auto probe = hostReach();
    if (probe && object == probe.get())
        connected_ = probe->currentReachabilityStatus() != PMPBReachability::NotReachable;
    fnd::NotificationCenter::defaultCenter().postOnMainThread(
        fnd::Notification(std::string(kReachabilityChangedNotification)), true);
}

void PMSDKWebService::removeObservers() { reachabilityObservation_.reset(); }

// --- the class-side entries -------------------------------------------------

void PMSDKWebService::getJSONresponseFromService(int service, const fnd::Value& parameters, const std::string& method,
                                                 bool async, std::shared_ptr<PMWSResponder> delegate)
{
    getJSONresponseFromService(service, parameters, method, async, std::move(delegate), false, 0);
}

void PMSDKWebService::getJSONresponseFromService(int service, const fnd::Value& parameters, const std::string& method,
                                                 bool async, std::shared_ptr<PMWSResponder> delegate, bool useCache,
                                                 double cacheMaxTimeout)
{
    sharedInstance().requestJSONresponseFromService(service, parameters, method, async, std::move(delegate), useCache,
                                                    cacheMaxTimeout);
}

void PMSDKWebService::postJSONInOrder(int service, const fnd::Value& parameters,
                                      std::shared_ptr<PMWSResponder> delegate)
{
    auto& layer = sharedInstance();
    const std::string url = layer.getWSUrl(service);
    // No hash: nothing is folded into it, nor it into anything.
    layer.enqueue(
        layer.nextTag(),
        {layer.makeOperation(url, parameters, "POST", true), std::move(delegate), false, "json", "", std::nullopt},
        *layer.orderedQueue_);
}

void PMSDKWebService::getResponseFromService(int service, const fnd::Value& parameters, const std::string& method,
                                             bool async, std::shared_ptr<PMWSResponder> delegate, bool useCache,
                                             double cacheMaxTimeout)
{
    sharedInstance().requestResponseFromService(service, parameters, method, async, std::move(delegate), useCache,
                                                cacheMaxTimeout);
}

void PMSDKWebService::getImageFromUrl(const std::string& url, std::shared_ptr<PMWSResponder> delegate)
{
    sharedInstance().requestImageFromUrl(url, std::move(delegate), kImageMaxAge, std::nullopt);
}

void PMSDKWebService::getImageFromUrl(const std::string& url, std::shared_ptr<PMWSResponder> delegate,
                                      const fnd::Value& tag)
{
    sharedInstance().requestImageFromUrl(url, std::move(delegate), kImageMaxAge, tag);
}

void PMSDKWebService::getImageFromUrlWithTimeout(const std::string& url, std::shared_ptr<PMWSResponder> delegate,
                                                 double maxAge)
{
    sharedInstance().requestImageFromUrl(url, std::move(delegate), maxAge, std::nullopt);
}

void PMSDKWebService::getImageFromUrlWithTimeout(const std::string& url, std::shared_ptr<PMWSResponder> delegate,
                                                 double maxAge, const fnd::Value& tag)
{
    sharedInstance().requestImageFromUrl(url, std::move(delegate), maxAge, tag);
}

// --- requests ---------------------------------------------------------------

std::string PMSDKWebService::getWSUrl(int service) const
{
    const auto path = kServicePaths.find(service);
    if (path == kServicePaths.end())
        return {};
    const std::string root = serviceRoot();
    return root.empty() ? root : root + std::string(path->second);
}

std::string PMSDKWebService::keyText(const std::string& url, const fnd::Value& parameters)
{
    return PMStringUtils::getStringFromString(url, parameters);
}

std::string PMSDKWebService::nextTag()
{
    std::lock_guard lock(lookup_);
    return std::to_string(lookupNum_++);
}

int32_t PMSDKWebService::lookupNum() const
{
    std::lock_guard lock(lookup_);
    return lookupNum_;
}

size_t PMSDKWebService::lookupCount() const
{
    std::lock_guard lock(lookup_);
    return lookupEntries_.size() + answersBeingDelivered_;
}

bool PMSDKWebService::answerFromCache(const std::string& key, const std::string& hash, PMSDKCache::Type type,
                                      double maxAge, const std::shared_ptr<PMWSResponder>& delegate)
{
    if (!PMSDKCache::itemIsInCache(key, hash, maxAge))
        return false;
    const fnd::Value cached = PMSDKCache::getObjectFromCacheWithHash(hash, type);
    if (cached.isNull())
        return false;
    if (delegate)
        delegate->PMWSresponse(cached, std::nullopt);
    return true;
}

std::shared_ptr<PMHTTPManager> PMSDKWebService::makeOperation(const std::string& url, const fnd::Value& parameters,
                                                              const std::string& method, bool async)
{
    auto operation = PMHTTPManager::requestWithURL(url, weak_from_this());
    operation->setVars(parameters);
    operation->setHTTPmethod(method);
    operation->setHTTPTimeOut(kRequestTimeOut);
    operation->setAsync(async);
    return operation;
}

void PMSDKWebService::requestJSONresponseFromService(int service, const fnd::Value& parameters,
                                                     const std::string& method, bool async,
                                                     std::shared_ptr<PMWSResponder> delegate, bool useCache,
                                                     double cacheMaxTimeout)
{
    const std::string url = getWSUrl(service);
    const std::string key = keyText(url, parameters);
    const std::string hash = PMStringUtils::PMMD5Hash(key);
    if (useCache && answerFromCache(key, hash, PMSDKCache::Type::Dictionary, cacheMaxTimeout, delegate))
        return;
    enqueue(nextTag(),
            {makeOperation(url, parameters, method, async), std::move(delegate), useCache, "json", hash, std::nullopt},
            *sharedQueue_);
}

void PMSDKWebService::requestResponseFromService(int service, const fnd::Value& parameters, const std::string& method,
                                                 bool async, std::shared_ptr<PMWSResponder> delegate, bool useCache,
                                                 double cacheMaxTimeout)
{
    const std::string url = getWSUrl(service);
    const std::string key = keyText(url, parameters);
    const std::string hash = PMStringUtils::PMMD5Hash(key);
    if (useCache && answerFromCache(key, hash, PMSDKCache::Type::Data, cacheMaxTimeout, delegate))
        return;
    // What these carry (usage events) is kept by their senders and sent
    // again later: offline they are not even tried.
    if (!connected_)
        return;
    enqueue(
        nextTag(),
        {makeOperation(url, parameters, method, async), std::move(delegate), useCache, "nsdata", hash, std::nullopt},
        *sharedQueue_);
}

void PMSDKWebService::requestImageFromUrl(const std::string& url, std::shared_ptr<PMWSResponder> delegate,
                                          double maxAge, std::optional<fnd::Value> tag)
{
    const std::string hash = PMStringUtils::PMMD5Hash(url);
    const auto items = PMSDKCache::sharedInstance().allItems();
    if (const auto kept = items.find(hash); kept != items.end()) {
        answerData(delegate, tag, kept->second);
        return;
    }
    if (!PMSDKCache::itemIsInCache(url, hash, maxAge)) {
        downloadImageFromUrl(url, std::move(delegate), maxAge, std::move(tag));
        return;
    }
    fnd::DispatchQueue::global()->async([weakSelf = weak_from_this(), url, hash, maxAge, delegate, tag] {
        fnd::Value data = PMSDKCache::getObjectFromCacheWithHash(hash, PMSDKCache::Type::Data);
        fnd::RunLoop::performOnMainThread([weakSelf, url, maxAge, delegate, tag, data] {
            if (data.isData())
                answerData(delegate, tag, data.data());
            else if (auto self = weakSelf.lock())
                self->downloadImageFromUrl(url, delegate, maxAge, tag);
        });
    });
}

void PMSDKWebService::downloadImageFromUrl(const std::string& url, std::shared_ptr<PMWSResponder> delegate,
                                           double /*maxAge: a download is always fresh*/, std::optional<fnd::Value> tag)
{
    auto operation = PMHTTPManager::requestWithURL(url, weak_from_this());
    operation->setHTTPmethod("GET");
    operation->setAsync(true);
    enqueue(nextTag(), {operation, std::move(delegate), true, "nsdata", PMStringUtils::PMMD5Hash(url), std::move(tag)},
            *sharedQueue_);
}

void PMSDKWebService::enqueue(const std::string& tag, Entry entry, fnd::OperationQueue& queue)
{
    auto operation = entry.request;
    operation->setReqTag(tag);
    // An operation that ends without telling its delegate (cancelled before
    // it ran) still owes its callers an answer.
    std::weak_ptr<PMSDKWebService> weakSelf = weak_from_this();
    operation->setCompletionBlock([weakSelf, tag] {
        if (auto self = weakSelf.lock())
            self->answerUnanswered(tag);
    });
    if (!storeEntry(tag, std::move(entry)))
        queue.addOperation(operation);
}

bool PMSDKWebService::storeEntry(const std::string& tag, Entry entry)
{
    std::lock_guard lock(lookup_);
    bool inFlight = false;
    if (!entry.hashValue.empty()) {
        for (const auto& [_, other] : lookupEntries_)
            inFlight = inFlight || other.hashValue == entry.hashValue;
    }
    lookupEntries_[tag] = std::move(entry);
    return inFlight;
}

bool PMSDKWebService::itemIsBeingRequestedWithHash(const std::string& hash) const
{
    if (hash.empty())
        return false;
    std::lock_guard lock(lookup_);
    for (const auto& [_, entry] : lookupEntries_) {
        if (entry.hashValue == hash)
            return true;
    }
    return false;
}

void PMSDKWebService::removeFromLookUp(const std::string& tag)
{
    std::lock_guard lock(lookup_);
    lookupEntries_.erase(tag);
}

std::vector<PMSDKWebService::Entry> PMSDKWebService::takeFoldedLocked(const std::string& hash)
{
    std::vector<Entry> folded;
    if (hash.empty())
        return folded;
    for (auto it = lookupEntries_.begin(); it != lookupEntries_.end();) {
        if (it->second.hashValue == hash) {
            folded.push_back(std::move(it->second));
            it = lookupEntries_.erase(it);
        } else {
            ++it;
        }
    }
    return folded;
}

std::vector<PMSDKWebService::Entry> PMSDKWebService::takeEntries(const std::string& tag, std::optional<Entry>& finished)
{
    std::lock_guard lock(lookup_);
    const auto own = lookupEntries_.find(tag);
    if (own == lookupEntries_.end())
        return {};
    finished = std::move(own->second);
    lookupEntries_.erase(own);
    ++answersBeingDelivered_;
    return takeFoldedLocked(finished->hashValue);
}

void PMSDKWebService::pingOtherIdenticalRequests(const std::optional<Entry>& entry, const fnd::Value& result,
                                                 const std::optional<fnd::Error>& error)
{
    if (!entry)
        return;
    std::vector<Entry> folded;
    {
        std::lock_guard lock(lookup_);
        folded = takeFoldedLocked(entry->hashValue);
    }
    for (const Entry& other : folded)
        answer(other, result, error);
}

void PMSDKWebService::answer(const Entry& entry, const fnd::Value& result, const std::optional<fnd::Error>& error)
{
    if (entry.originalDelegate)
        entry.originalDelegate->PMWSresponse(result, error);
}

void PMSDKWebService::answerData(const std::shared_ptr<PMWSResponder>& delegate, const std::optional<fnd::Value>& tag,
                                 const fnd::Result<fnd::Data>& result)
{
    if (!delegate)
        return;
    if (tag) {
        fnd::Value data = result.ok() ? fnd::Value(result.value()) : errorValue(result.error());
        delegate->PMWSresponse(fnd::Value::dictionary({{"tag", *tag}, {"data", std::move(data)}}), std::nullopt);
    } else if (result.ok()) {
        delegate->PMWSresponse(result.value(), std::nullopt);
    } else {
        delegate->PMWSresponse({}, result.error());
    }
}

void PMSDKWebService::receivedDataFromAFHTTPManager(const fnd::Result<fnd::Data>& result, const std::string& tag)
{
    std::optional<Entry> finished;
    const std::vector<Entry> folded = takeEntries(tag, finished);
    if (!finished)
        return;
    fnd::Value answerValue;
    std::optional<fnd::Error> error;
    if (finished->type == "json") {
        if (!result.ok()) {
            error = result.error();
        } else {
            const fnd::Data& data = result.value();
            const std::string text(data.begin(), data.end());
            if (PMStringUtils::isJSON(text)) {
                auto parsed = PMJSONDeserializer::deserializer().deserializeAsDictionary(data);
                if (parsed.ok())
                    answerValue = std::move(parsed.value());
                else
                    error = parsed.error();
            } else {
                error = fnd::Error{std::string(kPMErrorDomain), kPMErrorNotJSON, fnd::Value()};
            }
        }
        // Logged before anyone hears: an answer may end its caller's wait.
        noteOutcome(*finished->request, error);
        if (finished->mustCacheResult && answerValue.isDictionary())
            PMSDKCache::saveToCacheUsingHash(answerValue, finished->hashValue);
        answer(*finished, answerValue, error);
    } else {
        if (result.ok())
            answerValue = fnd::Value(result.value());
        else
            error = result.error();
        noteOutcome(*finished->request, error);
        if (finished->mustCacheResult && result.ok())
            PMSDKCache::saveToCacheUsingHash(fnd::Value(result.value()), finished->hashValue);
        answerData(finished->originalDelegate, finished->customTag, result);
    }
    for (const Entry& other : folded)
        answer(other, answerValue, error);
    std::lock_guard lock(lookup_);
    --answersBeingDelivered_;
}

void PMSDKWebService::noteOutcome(const PMHTTPManager& request, const std::optional<fnd::Error>& error)
{
    // A request stopped before it ran, or by its cancel, failed nowhere.
    if (error &&
        ((error->domain == kPMErrorDomain && error->code == kPMErrorNoResult && !request.isFailed()) ||
         (error->domain == net::kURLErrorDomain && error->code == net::kURLErrorCancelled)))
        return;
    const int status = request.statusCode();
    const std::string& url = request.targetURL();
    // No address: the missing setting is the cause, logged once already.
    if (url.empty())
        return;
    if (const std::string root = serviceRoot(); !root.empty() && url.starts_with(root))
        serviceUnreachable_ = error && status == 0;
    const bool failingStatus = status != 0 && (status < 200 || status >= 300);
    if (!error && !failingStatus) {
        failureLog_.succeeded(std::string_view(url));
        return;
    }
    std::string cause = failingStatus ? net::requestFailureCause(status) : std::string();
    if (error) {
        const std::string what = error->domain == kPMErrorDomain && error->code == kPMErrorNotJSON
            ? std::string("the reply is not JSON")
            : net::requestFailureCause(*error);
        cause += (cause.empty() ? "" : ", ") + what;
    }
    failureLog_.failed(std::string_view(url), cause);
}

void PMSDKWebService::answerUnanswered(const std::string& tag)
{
    receivedDataFromAFHTTPManager(
        fnd::Error::make(std::string(kPMErrorDomain), kPMErrorNoResult, "the request ended without an answer"), tag);
}
