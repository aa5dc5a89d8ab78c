// Progress of uploads and downloads: byte counts, size changes and fractions
// for the progress delegates and the queue, always delivered on the main
// thread. The byte fields are kept on the request's own thread.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestShared.h"

#include "foundation/Thread.h"

// --- the receivers ---

template <class Field>
Field WCHTTPRequest::lockedField(const Field& field) const
{
    std::lock_guard lock(cancelledLock_);
    std::lock_guard guard(propertyMutex_);
    return field;
}

template <class Field>
void WCHTTPRequest::setLockedField(Field& field, Field value)
{
    std::lock_guard lock(cancelledLock_);
    std::lock_guard guard(propertyMutex_);
    field = std::move(value);
}

std::weak_ptr<WCHTTPRequestDelegate> WCHTTPRequest::queue() const { return lockedField(queue_); }

void WCHTTPRequest::setQueue(std::weak_ptr<WCHTTPRequestDelegate> queue, std::weak_ptr<WCProgressDelegate> progress)
{
    std::lock_guard lock(cancelledLock_);
    std::lock_guard guard(propertyMutex_);
    queue_ = std::move(queue);
    queueProgressDelegate_ = std::move(progress);
}

std::weak_ptr<WCProgressDelegate> WCHTTPRequest::queueProgressDelegate() const
{
    return lockedField(queueProgressDelegate_);
}

std::weak_ptr<WCProgressDelegate> WCHTTPRequest::uploadProgressDelegate() const
{
    return lockedField(uploadProgressDelegate_);
}

void WCHTTPRequest::setUploadProgressDelegate(std::weak_ptr<WCProgressDelegate> receiver)
{
    setLockedField(uploadProgressDelegate_, std::move(receiver));
}

std::weak_ptr<WCProgressDelegate> WCHTTPRequest::downloadProgressDelegate() const
{
    return lockedField(downloadProgressDelegate_);
}

void WCHTTPRequest::setDownloadProgressDelegate(std::weak_ptr<WCProgressDelegate> receiver)
{
    setLockedField(downloadProgressDelegate_, std::move(receiver));
}

std::shared_ptr<WCProgressDelegate> WCProgressTarget::receiver() const
{
    switch (field) {
    case WCProgressReceiver::queue:
        // A queue that only follows the requests' outcomes takes no progress.
        return request->queueProgressDelegate().lock();
    case WCProgressReceiver::uploadProgressDelegate: return request->uploadProgressDelegate().lock();
    case WCProgressReceiver::downloadProgressDelegate: return request->downloadProgressDelegate().lock();
    }
    return nullptr;
}

WCProgressTarget WCHTTPRequest::progressTarget(WCProgressReceiver field) { return {self(), field}; }

// --- delivering ---

void WCHTTPRequest::performSelector(WCProgressInvocation invocation, const WCProgressTarget& target)
{
    if (!target.receiver())
        return;
    fnd::RunLoop::performOnMainThread(
        [invocation = std::move(invocation), target] { performInvocation(invocation, target); },
        fnd::Thread::isMainThread());
}

void WCHTTPRequest::performSelector(WCProgressAmountSelector selector, const WCProgressTarget& target, int64_t amount)
{
    WCHTTPRequest* request = target.request.get();  // the target keeps it alive until the call
    performSelector(
        [request, selector, amount](WCProgressDelegate& receiver) { (receiver.*selector)(*request, amount); }, target);
}

void WCHTTPRequest::performInvocation(const WCProgressInvocation& invocation, const WCProgressTarget& target)
{
    if (auto receiver = target.receiver())
        invocation(*receiver);
}

void WCHTTPRequest::updateProgressIndicator(const WCProgressTarget& target, uint64_t progress, uint64_t total)
{
    float fraction = 0;
    if (total != 0)
        fraction = static_cast<float>(progress) / static_cast<float>(total);
    else if (target.request->complete())
        fraction = 1.0f;
    // The request's lock first, as everywhere: the delivery reads its field under it.
    std::lock_guard lock(target.request->cancelledLock());
    std::lock_guard guard(WCHTTPRequestShared::get().progressUpdateLock);
    performSelector([fraction](WCProgressDelegate& receiver) { receiver.setProgress(fraction); }, target);
}

void WCHTTPRequest::reportProgressAmount(WCProgressAmountSelector selector, WCProgressReceiver field, int64_t amount)
{
    performSelector(selector, progressTarget(WCProgressReceiver::queue), amount);
    performSelector(selector, progressTarget(field), amount);
}

void WCHTTPRequest::incrementUploadSizeBy(int64_t amount)
{
    reportProgressAmount(&WCProgressDelegate::requestIncrementUploadSizeBy, WCProgressReceiver::uploadProgressDelegate,
                         amount);
}

void WCHTTPRequest::incrementDownloadSizeBy(int64_t amount)
{
    reportProgressAmount(&WCProgressDelegate::requestIncrementDownloadSizeBy,
                         WCProgressReceiver::downloadProgressDelegate, amount);
}

void WCHTTPRequest::removeUploadProgressSoFar()
{
    reportProgressAmount(&WCProgressDelegate::requestDidSendBytes, WCProgressReceiver::uploadProgressDelegate,
                         -static_cast<int64_t>(totalBytesSent()));
    updateProgressIndicator(progressTarget(WCProgressReceiver::uploadProgressDelegate), 0, postLength());
}

void WCHTTPRequest::resetProgressForAttempt()
{
    if (mainRequest().lock())
        return;
    if (shouldResetUploadProgress()) {
        incrementUploadSizeBy(showAccurateProgress() ? static_cast<int64_t>(postLength()) : 1);
        updateProgressIndicator(progressTarget(WCProgressReceiver::uploadProgressDelegate), 0, 1);
    }
    if (shouldResetDownloadProgress() && partialDownloadSize() == 0)
        updateProgressIndicator(progressTarget(WCProgressReceiver::downloadProgressDelegate), 0, 1);
}

// --- reporting ---

void WCHTTPRequest::updateProgressIndicators()
{
    if (mainRequest().lock())
        return;
    if (!showAccurateProgress() && (!complete() || updatedProgress()))
        return;
    updateUploadProgress();
    updateDownloadProgress();
}

void WCHTTPRequest::updateUploadProgress()
{
    const uint64_t sent = totalBytesSent();
    if (isCancelled() || sent == 0)
        return;
    const uint64_t length = postLength();
    // The bytes first reported sent are what the platform took into its
    // send buffer at once, not progress: they leave the upload size.
    if (uploadBufferSize() == 0 && sent != length) {
        setUploadBufferSize(sent);
        incrementUploadSizeBy(-static_cast<int64_t>(sent));
    }
    int64_t amount = 1;
    if (!showAccurateProgress())
        setUpdatedProgress(true);
    else if (sent != length && lastBytesSent() == 0)
        amount = 0;
    else
        amount = static_cast<int64_t>(sent) - static_cast<int64_t>(lastBytesSent());
    if (amount != 0)
        reportProgressAmount(&WCProgressDelegate::requestDidSendBytes, WCProgressReceiver::uploadProgressDelegate,
                             amount);
    // A retried attempt keeps the first attempt's buffer size, and may not
    // have passed it yet.
    const uint64_t buffered = uploadBufferSize();
    updateProgressIndicator(progressTarget(WCProgressReceiver::uploadProgressDelegate),
                            sent > buffered ? sent - buffered : 0, length > buffered ? length - buffered : 0);
}

void WCHTTPRequest::updateDownloadProgress()
{
    if (!hasResponseHeaders() || needsRedirect())
        return;
    const uint64_t length = contentLength();
    if (length == 0 && !complete())
        return;
    const uint64_t partial = partialDownloadSize();
    const uint64_t received = totalBytesRead() + partial;
    int64_t amount = 1;
    if (showAccurateProgress() && length != 0)
        amount = static_cast<int64_t>(received) - static_cast<int64_t>(lastBytesRead());
    else
        setUpdatedProgress(true);
    if (amount != 0)
        reportProgressAmount(&WCProgressDelegate::requestDidReceiveBytes, WCProgressReceiver::downloadProgressDelegate,
                             amount);
    updateProgressIndicator(progressTarget(WCProgressReceiver::downloadProgressDelegate), received, length + partial);
    setLastBytesRead(received);
}
