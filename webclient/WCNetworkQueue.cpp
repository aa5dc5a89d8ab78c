#include "webclient/WCNetworkQueue.h"

#include "webclient/WCHTTPRequest.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <algorithm>

std::shared_ptr<WCNetworkQueue> WCNetworkQueue::queue() { return own(new WCNetworkQueue); }

// The request thread locks a request's queue for a moment (to hand it
// progress, or to ask whether it answers credentials), so the last reference
// may drop there. Destroying the queue cancels its requests and waits for
// them, and they can only finish on that very thread: there the queue is
// handed to the main thread to be destroyed, never waited for in place.
// So is a queue let go inside a request's callback (see requestFailed). The
// requests stop reporting to it at once all the same (their weak references
// expire with the last strong one).
std::shared_ptr<WCNetworkQueue> WCNetworkQueue::own(WCNetworkQueue* made)
{
    return std::shared_ptr<WCNetworkQueue>(made, [](WCNetworkQueue* queue) {
        if (fnd::Thread::current() == WCHTTPRequest::requestThread() ||
            WCHTTPRequest::isDeliveringCallbackOnThisThread())
            fnd::RunLoop::main().post([queue] { delete queue; });
        else
            delete queue;
    });
}

WCNetworkQueue::WCNetworkQueue()
{
    setMaxConcurrentOperationCount(kMaxConcurrentRequests);
    setSuspended(true);
}

// The requests may outlive the queue (running, or held elsewhere): their
// weak references to it expired with its last owner, so they report to
// nobody. The operation queue then cancels them and waits for those running.
WCNetworkQueue::~WCNetworkQueue() = default;

// --- progress receivers ---

std::weak_ptr<WCProgressDelegate> WCNetworkQueue::uploadProgressDelegate() const
{
    std::lock_guard guard(propertyMutex_);
    return uploadProgressDelegate_;
}

std::weak_ptr<WCProgressDelegate> WCNetworkQueue::downloadProgressDelegate() const
{
    std::lock_guard guard(propertyMutex_);
    return downloadProgressDelegate_;
}

void WCNetworkQueue::setUploadProgressDelegate(std::weak_ptr<WCProgressDelegate> receiver)
{
    {
        std::lock_guard guard(propertyMutex_);
        uploadProgressDelegate_ = receiver;
    }
    resetProgressDelegate(receiver);
}

void WCNetworkQueue::setDownloadProgressDelegate(std::weak_ptr<WCProgressDelegate> receiver)
{
    {
        std::lock_guard guard(propertyMutex_);
        downloadProgressDelegate_ = receiver;
    }
    resetProgressDelegate(receiver);
}

// --- running ---

void WCNetworkQueue::go() { setSuspended(false); }

void WCNetworkQueue::reset()
{
    cancelAllOperations();
    {
        std::lock_guard guard(propertyMutex_);
        delegate_.reset();
        uploadProgressDelegate_.reset();
        downloadProgressDelegate_.reset();
        requestDidStartSelector_ = nullptr;
        requestDidReceiveResponseHeadersSelector_ = nullptr;
        requestDidFinishSelector_ = nullptr;
        requestDidFailSelector_ = nullptr;
        queueDidFinishSelector_ = nullptr;
    }
    setSuspended(true);
}

void WCNetworkQueue::cancelAllOperations()
{
    bytesUploadedSoFar_ = 0;
    totalBytesToUpload_ = 0;
    bytesDownloadedSoFar_ = 0;
    totalBytesToDownload_ = 0;
    fnd::OperationQueue::cancelAllOperations();
}

void WCNetworkQueue::addOperation(std::shared_ptr<fnd::Operation> operation)
{
    auto request = std::dynamic_pointer_cast<WCHTTPRequest>(operation);
    if (!request) {
        fnd::log(std::string(kWCNetworkQueueInvalidRequest) +
                 ": Attempted to add an object that was not an WCHTTPRequest to an WCNetworkQueue");
        return;
    }
    {
        // Checked and claimed in one step under the request's own lock, so
        // that two threads adding it at once (to one queue or two) count it
        // once. The operation queue passes over a finished operation, and a
        // request already in a queue or running would end only once; one
        // cancelled or failed before it came has told its end already.
        // Counted, any of these would keep the queue from ever finishing.
        std::lock_guard claim(request->cancelledLock());
        if (request->isFinished() || request->isExecuting() || !request->queue().expired() || request->isCancelled() ||
            request->error())
            return;
        ++requestsCount_;
        // The queue hears of the request from here on, so that a body that
        // cannot be built (which fails the request at once) is counted as ended.
        request->setQueue(weak_from_this(), weak_from_this());
    }
    const bool accurate = showAccurateProgress();
    if (accurate) {
        // Building may turn the method into "POST".
        request->buildPostBody();
        if (!request->error() && request->requestMethod() == "GET" && isSuspended()) {
            auto head = request->HEADRequest();
            addHEADOperation(head);
            request->addDependency(head);
            if (request->shouldResetDownloadProgress()) {
                resetProgressDelegate(downloadProgressDelegate());
                request->setShouldResetDownloadProgress(false);
            }
        }
        request->buildPostBody();
        totalBytesToUpload_ += request->postLength();
    } else {
        ++totalBytesToDownload_;
        ++totalBytesToUpload_;
    }
    if (request->shouldResetUploadProgress()) {
        resetProgressDelegate(uploadProgressDelegate());
        request->setShouldResetUploadProgress(false);
    }
    request->setShowAccurateProgress(accurate);
    fnd::OperationQueue::addOperation(request);
}

void WCNetworkQueue::addHEADOperation(std::shared_ptr<fnd::Operation> operation)
{
    auto request = std::dynamic_pointer_cast<WCHTTPRequest>(operation);
    // Not counted, a HEAD request is accounted for by its main request only:
    // without one, its end would go unreported and its failure unseen.
    if (!request || !request->mainRequest().lock())
        return;
    request->setRequestMethod("HEAD");
    request->setQueuePriority(fnd::Operation::QueuePriority::VeryHigh);
    request->setShowAccurateProgress(true);
    request->setQueue(weak_from_this(), weak_from_this());
    fnd::OperationQueue::addOperation(request);
}

std::shared_ptr<WCNetworkQueue> WCNetworkQueue::copyWithZone() const
{
    auto copy = emptyCopy();
    copy->setDelegate(delegate());
    copy->setRequestDidStartSelector(requestDidStartSelector());
    copy->setRequestDidFinishSelector(requestDidFinishSelector());
    copy->setRequestDidFailSelector(requestDidFailSelector());
    copy->setQueueDidFinishSelector(queueDidFinishSelector());
    copy->setUploadProgressDelegate(uploadProgressDelegate());
    copy->setDownloadProgressDelegate(downloadProgressDelegate());
    copy->setShouldCancelAllRequestsOnFailure(shouldCancelAllRequestsOnFailure());
    copy->setShowAccurateProgress(showAccurateProgress());
    copy->setUserInfo(userInfo());
    return copy;
}

// --- outcomes ---

void WCNetworkQueue::performRequestSelector(const RequestSelector& selector, WCHTTPRequest& request)
{
    if (!selector)
        return;
    if (auto target = delegate().lock())
        selector(*target, request);
}

void WCNetworkQueue::queueFinishedIfNoneLeft(int32_t requestsLeft)
{
    if (requestsLeft != 0)
        return;
    auto selector = queueDidFinishSelector();
    auto target = delegate().lock();
    if (selector && target)
        selector(*target, *this);
}

void WCNetworkQueue::requestStarted(WCHTTPRequest& request)
{
    performRequestSelector(requestDidStartSelector(), request);
}

void WCNetworkQueue::requestReceivedResponseHeaders(WCHTTPRequest& request)
{
    performRequestSelector(requestDidReceiveResponseHeadersSelector(), request);
}

void WCNetworkQueue::requestFinished(WCHTTPRequest& request)
{
    const int32_t requestsLeft = --requestsCount_;
    performRequestSelector(requestDidFinishSelector(), request);
    queueFinishedIfNoneLeft(requestsLeft);
}

// A cancel made on the main thread reports the failure here at once, with
// the cancelled request not yet finished and its lock still held; its owner
// may well let go of the queue on hearing of the failure. The queue must not
// be destroyed in that call: its destructor would wait for that request to
// finish, which a running one does only after this call and a queued one only
// once it has taken that lock on the request thread, so the main thread would
// hang. Its destruction waits for the next turn of the main loop instead, when
// the cancel is over (see own()); its requests stop reporting to it at once.
// (Anything else reaches the delegate in a turn of its own, posted from the
// request thread.)
void WCNetworkQueue::requestFailed(WCHTTPRequest& request)
{
    const int32_t requestsLeft = --requestsCount_;
    performRequestSelector(requestDidFailSelector(), request);
    queueFinishedIfNoneLeft(requestsLeft);
    // Each request cancelled here reports its own failure (code 4), once.
    if (shouldCancelAllRequestsOnFailure() && requestsCount() > 0)
        cancelAllOperations();
}

// --- progress ---

void WCNetworkQueue::resetProgressDelegate(const std::weak_ptr<WCProgressDelegate>& receiver)
{
    updateProgressIndicator(receiver, 0, 1);
}

// The counters are unsigned but move by signed amounts (a retried upload
// takes back what it sent, a cancel clears them while late reports still
// arrive): read as signed, and a receiver only ever gets 0 to 1.
void WCNetworkQueue::updateProgressIndicator(const std::weak_ptr<WCProgressDelegate>& receiver, uint64_t done,
                                             uint64_t total)
{
    if (receiver.expired())
        return;
    const auto signedTotal = static_cast<int64_t>(total);
    const auto signedDone = static_cast<int64_t>(done);
    float fraction = 0;
    if (signedTotal > 0)
        fraction = std::clamp(static_cast<float>(signedDone) / static_cast<float>(signedTotal), 0.0f, 1.0f);
    fnd::RunLoop::performOnMainThread(
        [receiver, fraction] {
            if (auto alive = receiver.lock())
                alive->setProgress(fraction);
        },
        fnd::Thread::isMainThread());
}

void WCNetworkQueue::requestDidReceiveBytes(WCHTTPRequest&, int64_t bytes)
{
    bytesDownloadedSoFar_ += static_cast<uint64_t>(bytes);
    updateProgressIndicator(downloadProgressDelegate(), bytesDownloadedSoFar(), totalBytesToDownload());
}

void WCNetworkQueue::requestDidSendBytes(WCHTTPRequest&, int64_t bytes)
{
    bytesUploadedSoFar_ += static_cast<uint64_t>(bytes);
    updateProgressIndicator(uploadProgressDelegate(), bytesUploadedSoFar(), totalBytesToUpload());
}

void WCNetworkQueue::requestIncrementDownloadSizeBy(WCHTTPRequest&, int64_t bytes)
{
    totalBytesToDownload_ += static_cast<uint64_t>(bytes);
}

void WCNetworkQueue::requestIncrementUploadSizeBy(WCHTTPRequest&, int64_t bytes)
{
    totalBytesToUpload_ += static_cast<uint64_t>(bytes);
}

// --- credentials ---

bool WCNetworkQueue::respondsToAuthenticationNeededForRequest() const
{
    auto target = delegate().lock();
    return target && target->respondsToAuthenticationNeededForRequest();
}

bool WCNetworkQueue::respondsToProxyAuthenticationNeededForRequest() const
{
    auto target = delegate().lock();
    return target && target->respondsToProxyAuthenticationNeededForRequest();
}

void WCNetworkQueue::authenticationNeededForRequest(WCHTTPRequest& request)
{
    if (auto target = delegate().lock(); target && target->respondsToAuthenticationNeededForRequest())
        target->authenticationNeededForRequest(request);
}

void WCNetworkQueue::proxyAuthenticationNeededForRequest(WCHTTPRequest& request)
{
    if (auto target = delegate().lock(); target && target->respondsToProxyAuthenticationNeededForRequest())
        target->proxyAuthenticationNeededForRequest(request);
}
