#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCHTTPRequestShared.h"

#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "foundation/Timer.h"
#include "network/ProxySettings.h"
#include "network/TextDecoding.h"

#include <limits>

WCHTTPRequestShared& WCHTTPRequestShared::get()
{
    // Never destroyed: the request thread outlives exit's destructors and
    // may still run close tasks and timers that use it.
    static auto* shared = new WCHTTPRequestShared;
    return *shared;
}

// --- creation ---

WCHTTPRequest::WCHTTPRequest(std::optional<fnd::URL> url) : url_(std::move(url))
{
    timeOutSeconds_ = defaultTimeOutSeconds();
    downloadCache_ = defaultCache();
}

WCHTTPRequest::~WCHTTPRequest()
{
    authenticationNeeded_ = 0;
    requestAuthentication_.reset();
    proxyAuthentication_.reset();
    cancelLoad();
    if (auto failure = removePostDataFile())
        fnd::log(failure->localizedDescription());
}

std::shared_ptr<WCHTTPRequest> WCHTTPRequest::requestWithURL(std::optional<fnd::URL> url)
{
    return std::make_shared<WCHTTPRequest>(std::move(url));
}

std::shared_ptr<WCHTTPRequest> WCHTTPRequest::requestWithURL(std::optional<fnd::URL> url,
                                                             std::shared_ptr<WCCacheDelegate> cache, int policy)
{
    auto request = requestWithURL(std::move(url));
    request->setDownloadCache(cache);
    request->setCachePolicy(policy);
    return request;
}

std::shared_ptr<WCHTTPRequest> WCHTTPRequest::self()
{
    return std::static_pointer_cast<WCHTTPRequest>(shared_from_this());
}

fnd::RunLoop& WCHTTPRequest::requestLoop()
{
    if (auto loop = runLoop_.lock())
        return *loop;
    return fnd::RunLoop::current();
}

double WCHTTPRequest::now() { return requestLoop().now(); }

void WCHTTPRequest::addRequestHeader(std::string_view name, std::string value)
{
    std::lock_guard guard(propertyMutex_);
    if (!requestHeaders_)
        requestHeaders_.emplace();
    requestHeaders_->set(name, std::move(value));
}

// --- class-wide values ---

double WCHTTPRequest::defaultTimeOutSeconds()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.settingsMutex);
    return shared.defaultTimeOutSeconds;
}

void WCHTTPRequest::setDefaultTimeOutSeconds(double seconds)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.settingsMutex);
    shared.defaultTimeOutSeconds = seconds;
}

std::shared_ptr<WCCacheDelegate> WCHTTPRequest::defaultCache()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.settingsMutex);
    return shared.defaultCache;
}

void WCHTTPRequest::setDefaultCache(std::shared_ptr<WCCacheDelegate> cache)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.settingsMutex);
    shared.defaultCache = std::move(cache);
}

void WCHTTPRequest::setReadStreamFactory(WCReadStreamFactory factory)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.settingsMutex);
    shared.readStreamFactory = factory ? std::move(factory) : platformReadStreamFactory();
}

void WCHTTPRequest::setSystemProxySettings(std::shared_ptr<net::ProxySettings> settings)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.settingsMutex);
    shared.proxySettings = std::move(settings);
}

void WCHTTPRequest::setAuthenticationDialogPresenter(WCAuthenticationDialogPresenter presenter)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.settingsMutex);
    shared.authenticationDialogPresenter = std::move(presenter);
}

// --- running ---

void WCHTTPRequest::startSynchronous()
{
    startedSynchronously_ = true;
    setRunLoopMode(std::string(kWCHTTPRequestRunLoopMode));
    setInProgress(true);
    if (!isCancelled() && !complete()) {
        auto& loop = fnd::RunLoop::current();
        {
            std::lock_guard lock(cancelledLock_);
            runLoop_ = loop.shared_from_this();
        }
        main();
        // A request waiting for its delegate or the dialog is complete for
        // now, but its answer is still to come: the wait goes on.
        while (!complete() || isWaitingForCredentials())
            loop.runMode(kWCHTTPRequestRunLoopMode, std::numeric_limits<double>::infinity());
    }
    setInProgress(false);
}

void WCHTTPRequest::main()
{
    std::lock_guard lock(cancelledLock_);
    try {
        if (error()) {
            setComplete(true);
            markAsFinished();
            return;
        }
        setComplete(false);
        auto target = url();
        if (!target) {
            failWithError(WCUnableToCreateRequestError());
            return;
        }
        auto main = mainRequest().lock();
        if (!main) {
            buildPostBody();
            // A body that could not be built has failed the request: nothing is sent.
            if (!haveBuiltPostBody())
                return;
        }
        if (requestMethod() != "GET")
            setDownloadCache({});
        auto message = net::HTTPMessage::request(requestMethod(), *target,
                                                 useHTTPVersionOne() ? net::kHTTPVersion1_0 : net::kHTTPVersion1_1);
        if (!message) {
            request_.reset();
            failWithError(WCUnableToCreateRequestError());
            return;
        }
        request_ = std::move(message.value());
        if (main)
            main->buildRequestHeaders();
        buildRequestHeaders();
        // The resume size could not be worked out: the request has failed.
        if (error())
            return;
        if (applyCachePolicy())
            return;
        applyAuthorizationHeader();
        if (auto headers = requestHeaders())
            for (const auto& [name, value] : headers->all())
                request_->setHeaderField(name, value);
        startRequest();
    } catch (const fnd::Exception& exception) {
        failWithError(WCExceptionError(exception));
    }
}

void WCHTTPRequest::buildRequestHeaders()
{
    if (haveBuiltRequestHeaders())
        return;
    setHaveBuiltRequestHeaders(true);
    if (auto main = mainRequest().lock()) {
        if (auto headers = main->requestHeaders())
            for (const auto& [name, value] : headers->all())
                addRequestHeader(name, value);
        return;
    }
    applyCookieHeader();
    auto headers = requestHeaders();
    if (!headers || !headers->contains("User-Agent"))
        if (auto agent = defaultUserAgentString())
            addRequestHeader("User-Agent", *agent);
    if (allowCompressedResponse())
        addRequestHeader("Accept-Encoding", "gzip");
    if (shouldCompressRequestBody())
        addRequestHeader("Content-Encoding", "gzip");
    if (updatePartialDownloadSize() && partialDownloadSize() > 0)
        addRequestHeader("Range", "bytes=" + std::to_string(partialDownloadSize()) + "-");
}

// --- completion, failure, cancel ---

void WCHTTPRequest::failWithError(std::optional<fnd::Error> theError)
{
    auto keep = self();
    setComplete(true);
    if (theError && theError->code != WCAuthenticationErrorType && theError->code != WCTooMuchRedirectionErrorType) {
        auto& shared = WCHTTPRequestShared::get();
        {
            std::lock_guard guard(shared.connectionPoolLock);
            if (auto record = connectionInfo()) {
                record->request.reset();
                std::erase(shared.connectionPool, record);
            }
        }
        destroyReadStream();
    }
    if (connectionCanBeReused())
        if (auto record = connectionInfo()) {
            std::lock_guard guard(WCHTTPRequestShared::get().connectionPoolLock);
            record->expires = now() + persistentConnectionTimeoutSeconds();
        }
    // A cancelled request has failed already (code 4), or is failing right
    // now through this very call: cancel() marks it cancelled first.
    if (error() || useCachedDataOnFailure(theError))
        return;
    // Its HEAD request may have failed it in the meantime, on another thread.
    if (!setErrorUnlessFailed(theError))
        return;
    // The request ends here: its temporary body files go, and a deletion
    // that fails is told, not reported over the failure that ended it.
    if (auto failure = removePostDataFile())
        fnd::log(failure->localizedDescription());
    auto main = mainRequest().lock();
    // A HEAD request cancelled because its main request failed (the queue
    // cancels everything on a failure) must not report that failure again.
    if (main && !main->setErrorUnlessFailed(theError)) {
        markAsFinished();
        return;
    }
    (main ? main : keep)->reportFailure();
    markAsFinished();
}

bool WCHTTPRequest::setErrorUnlessFailed(const std::optional<fnd::Error>& theError)
{
    std::lock_guard guard(propertyMutex_);
    if (error_)
        return false;
    error_ = theError;
    return true;
}

void WCHTTPRequest::markAsFinished()
{
    auto keep = self();
    setInProgress(false);
    setStatusTimer(nullptr);
    if (Operation::isExecuting())
        markFinished();
    // Wakes a synchronous run waiting on the request's loop, which then
    // sees the request complete. Never a stop: it would outlive the wait
    // when another thread finishes the request, and cut a later run on that
    // loop short (on the request thread, a nested run of a connection).
    if (auto loop = runLoop_.lock())
        loop->post([] {}, runLoopMode());
}

void WCHTTPRequest::cancel()
{
    std::lock_guard lock(cancelledLock_);
    if (isCancelled() || (complete() && !isWaitingForCredentials()))
        return;
    waitingForCredentials_ = false;
    // Cancelled before it fails: whoever hears of the failure (its delegate,
    // its queue, what depends on it) already sees the cancel. Afterwards would
    // be too late for a running request, which the failure marks finished,
    // and a finished operation takes no cancel.
    Operation::cancel();
    failWithError(WCRequestCancelledError());
    setComplete(true);
    cancelLoad();
}

// --- delegate callbacks ---

void WCHTTPRequest::requestStarted()
{
    notifyDelegates(&WCHTTPRequest::didStartSelector_, &WCHTTPRequestDelegate::requestStarted);
}

void WCHTTPRequest::requestReceivedResponseHeaders()
{
    notifyDelegates(&WCHTTPRequest::didReceiveResponseHeadersSelector_,
                    &WCHTTPRequestDelegate::requestReceivedResponseHeaders);
}

void WCHTTPRequest::requestFinished()
{
    notifyDelegates(&WCHTTPRequest::didFinishSelector_, &WCHTTPRequestDelegate::requestFinished);
}

void WCHTTPRequest::reportFailure()
{
    callSelectorOnMainThread(&WCHTTPRequest::didFailSelector_, nullptr, &WCHTTPRequest::delegate_);
    callSelectorOnMainThread(nullptr, &WCHTTPRequestDelegate::requestFailed, &WCHTTPRequest::queue_);
}

void WCHTTPRequest::notifyDelegates(WCRequestSelector WCHTTPRequest::*selectorField, WCRequestSelector queueSelector)
{
    if (error() || mainRequest().lock())
        return;
    callSelectorOnMainThread(selectorField, nullptr, &WCHTTPRequest::delegate_);
    callSelectorOnMainThread(nullptr, queueSelector, &WCHTTPRequest::queue_);
}

void WCHTTPRequest::callSelectorOnMainThread(WCRequestSelector WCHTTPRequest::*selectorField,
                                             WCRequestSelector fixedSelector,
                                             std::weak_ptr<WCHTTPRequestDelegate> WCHTTPRequest::*targetField)
{
    {
        std::lock_guard lock(cancelledLock_);
        std::lock_guard guard(propertyMutex_);
        WCRequestSelector selector = selectorField ? this->*selectorField : fixedSelector;
        if (!selector || (this->*targetField).expired())
            return;
    }
    auto keep = self();
    fnd::RunLoop::performOnMainThread(
        [keep, selectorField, fixedSelector, targetField] {
            keep->callSelectorCallback(selectorField, fixedSelector, targetField);
        },
        fnd::Thread::isMainThread());
}

namespace {
// How many delegate callbacks this thread is inside of.
thread_local int callbacksUnderWay = 0;
}  // namespace

bool WCHTTPRequest::isDeliveringCallbackOnThisThread() { return callbacksUnderWay > 0; }

void WCHTTPRequest::callSelectorCallback(WCRequestSelector WCHTTPRequest::*selectorField,
                                         WCRequestSelector fixedSelector,
                                         std::weak_ptr<WCHTTPRequestDelegate> WCHTTPRequest::*targetField)
{
    // Counted until the target's reference below is gone too: a target let
    // go of in its callback is destroyed when this call drops it.
    ++callbacksUnderWay;
    struct Leave {
        ~Leave() { --callbacksUnderWay; }
    } leave;
    WCRequestSelector selector = nullptr;
    std::shared_ptr<WCHTTPRequestDelegate> target;
    {
        std::lock_guard lock(cancelledLock_);
        std::lock_guard guard(propertyMutex_);
        selector = selectorField ? this->*selectorField : fixedSelector;
        target = (this->*targetField).lock();
    }
    if (selector && target)
        ((*target).*selector)(*this);
}

// --- results ---

bool WCHTTPRequest::hasResponseHeaders() const
{
    std::lock_guard guard(propertyMutex_);
    return responseHeaders_.has_value();
}

bool WCHTTPRequest::isResponseCompressed() const
{
    auto headers = responseHeaders();
    auto encoding = headers ? headers->value("Content-Encoding") : std::nullopt;
    return encoding && encoding->find("gzip") != std::string::npos;
}

std::optional<fnd::Data> WCHTTPRequest::responseData() const
{
    auto raw = rawResponseData();
    if (!raw)
        return std::nullopt;
    if (isResponseCompressed())
        return uncompressZippedData(*raw);
    return *raw;
}

std::optional<std::string> WCHTTPRequest::responseString() const
{
    auto data = responseData();
    if (!data)
        return std::nullopt;
    return net::decodeText(*data, responseEncoding().value_or(defaultResponseEncoding()));
}

// --- copies ---

void WCHTTPRequest::copyConnectionSettingsTo(WCHTTPRequest& other) const
{
    other.setRequestHeaders(requestHeaders());
    other.setRequestCookies(requestCookies());
    other.setUseCookiePersistence(useCookiePersistence());
    other.setUseKeychainPersistence(useKeychainPersistence());
    other.setUseSessionPersistence(useSessionPersistence());
    other.setAllowCompressedResponse(allowCompressedResponse());
    other.setUsername(username());
    other.setPassword(password());
    other.setDomain(domain());
    other.setProxyUsername(proxyUsername());
    other.setProxyPassword(proxyPassword());
    other.setProxyDomain(proxyDomain());
    other.setProxyHost(proxyHost());
    other.setProxyPort(proxyPort());
    other.setProxyType(proxyType());
    other.setShouldPresentAuthenticationDialog(shouldPresentAuthenticationDialog());
    other.setShouldPresentProxyAuthenticationDialog(shouldPresentProxyAuthenticationDialog());
    other.setTimeOutSeconds(timeOutSeconds());
    other.setUseHTTPVersionOne(useHTTPVersionOne());
    other.setValidatesSecureCertificate(validatesSecureCertificate());
    other.setPACurl(PACurl());
    other.setShouldPresentCredentialsBeforeChallenge(shouldPresentCredentialsBeforeChallenge());
    other.setNumberOfTimesToRetryOnTimeout(numberOfTimesToRetryOnTimeout());
    other.setShouldUseRFC2616RedirectBehaviour(shouldUseRFC2616RedirectBehaviour());
    other.setShouldAttemptPersistentConnection(shouldAttemptPersistentConnection());
    other.setPersistentConnectionTimeoutSeconds(persistentConnectionTimeoutSeconds());
}

std::shared_ptr<WCHTTPRequest> WCHTTPRequest::copyWithZone() const
{
    auto copy = emptyCopy();
    copyConnectionSettingsTo(*copy);
    copy->setDelegate(delegate());
    copy->setRequestMethod(requestMethod());
    copy->setPostBody(postBody());
    copy->setShouldStreamPostDataFromDisk(shouldStreamPostDataFromDisk());
    copy->setPostBodyFilePath(postBodyFilePath());
    copy->setDownloadDestinationPath(downloadDestinationPath());
    copy->setTemporaryFileDownloadPath(temporaryFileDownloadPath());
    copy->setUploadProgressDelegate(uploadProgressDelegate());
    copy->setDownloadProgressDelegate(downloadProgressDelegate());
    copy->setPostLength(postLength());
    copy->setHaveBuiltPostBody(haveBuiltPostBody());
    copy->setDidStartSelector(didStartSelector());
    copy->setDidFinishSelector(didFinishSelector());
    copy->setDidFailSelector(didFailSelector());
    copy->setShouldResetDownloadProgress(shouldResetDownloadProgress());
    copy->setShouldResetUploadProgress(shouldResetUploadProgress());
    copy->setShowAccurateProgress(showAccurateProgress());
    copy->setDefaultResponseEncoding(defaultResponseEncoding());
    copy->setAllowResumeForFileDownloads(allowResumeForFileDownloads());
    copy->setUserInfo(userInfo());
    copy->setShouldRedirect(shouldRedirect());
    return copy;
}

std::shared_ptr<WCHTTPRequest> WCHTTPRequest::HEADRequest()
{
    auto head = requestWithURL(url());
    copyConnectionSettingsTo(*head);
    head->setMainRequest(self());
    head->setRequestMethod("HEAD");
    return head;
}
