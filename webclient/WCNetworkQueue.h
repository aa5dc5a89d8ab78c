#pragma once

#include "webclient/WCHTTPRequestDelegate.h"
#include "webclient/WCLockedProperty.h"

#include "foundation/OperationQueue.h"
#include "foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class WCNetworkQueue;

// What the log says of an operation that is not a request, offered to a queue.
inline constexpr const char* kWCNetworkQueueInvalidRequest = "AttemptToAddInvalidRequest";

// A queue of requests run up to four at once, whose outcomes and progress it
// gathers for one delegate: each request's start, response headers, success
// and failure, the end of the last one, and the bytes of all of them summed
// for one upload and one download progress receiver. By default the failure
// of one request cancels the others.
//
// It is made suspended, so that requests added before `go` can first ask the
// server for their size (a HEAD request) when accurate progress is wanted.
// Requests report to it through their `queue` field, on the main thread;
// requests may be added from any thread. Make it with queue() (requests
// hold it weakly).
class WCNetworkQueue : public fnd::OperationQueue,
                       public WCProgressDelegate,
                       public WCHTTPRequestDelegate,
                       public std::enable_shared_from_this<WCNetworkQueue> {
public:
    // Sent to the delegate with a request, or with the queue. The delegate
    // must take every one it is given.
    using RequestSelector = std::function<void(WCHTTPRequestDelegate& delegate, WCHTTPRequest& request)>;
    using QueueSelector = std::function<void(WCHTTPRequestDelegate& delegate, WCNetworkQueue& queue)>;

    static constexpr int kMaxConcurrentRequests = 4;

    // Suspended, four at once, cancelling all on a failure.
    static std::shared_ptr<WCNetworkQueue> queue();
    ~WCNetworkQueue() override;

    // --- running ---
    void go();
    // Cancels everything, forgets the delegates and selectors, and suspends.
    void reset();
    // The byte counters go back to 0, then every request is cancelled.
    void cancelAllOperations() override;
    // Takes requests only: anything else is a programming error, logged as
    // "AttemptToAddInvalidRequest" and never run. A request finished,
    // running or already in a queue is passed over.
    void addOperation(std::shared_ptr<fnd::Operation> operation) override;
    // Runs a request as the HEAD request that announces its main request's
    // size, ahead of the others; anything but a request with a main request
    // (made by HEADRequest) is ignored.
    void addHEADOperation(std::shared_ptr<fnd::Operation> operation);
    // A queue with this one's delegate, selectors (but the response-headers
    // one), progress receivers, flags and user info; no requests, counters at 0.
    std::shared_ptr<WCNetworkQueue> copyWithZone() const;

    // --- progress receivers: set to 0 when given ---
    void setUploadProgressDelegate(std::weak_ptr<WCProgressDelegate> receiver);
    void setDownloadProgressDelegate(std::weak_ptr<WCProgressDelegate> receiver);
    std::weak_ptr<WCProgressDelegate> uploadProgressDelegate() const;
    std::weak_ptr<WCProgressDelegate> downloadProgressDelegate() const;
    // Sets the receiver's progress to 0, on the main thread.
    static void resetProgressDelegate(const std::weak_ptr<WCProgressDelegate>& receiver);

    // --- what the requests tell it (main thread) ---
    void requestStarted(WCHTTPRequest& request) override;
    void requestReceivedResponseHeaders(WCHTTPRequest& request) override;
    void requestFinished(WCHTTPRequest& request) override;
    void requestFailed(WCHTTPRequest& request) override;
    void requestDidReceiveBytes(WCHTTPRequest& request, int64_t bytes) override;
    void requestDidSendBytes(WCHTTPRequest& request, int64_t bytes) override;
    void requestIncrementDownloadSizeBy(WCHTTPRequest& request, int64_t bytes) override;
    void requestIncrementUploadSizeBy(WCHTTPRequest& request, int64_t bytes) override;
    // Passed on to the delegate, which the queue only claims to take when
    // its delegate does: a request asks its queue for credentials only then.
    void authenticationNeededForRequest(WCHTTPRequest& request) override;
    void proxyAuthenticationNeededForRequest(WCHTTPRequest& request) override;
    bool respondsToAuthenticationNeededForRequest() const override;
    bool respondsToProxyAuthenticationNeededForRequest() const override;

    // --- fields (the others, with getter and setter, are below) ---
    // Requests added and not yet finished or failed (HEAD requests not counted).
    int32_t requestsCount() const { return requestsCount_; }
    void setRequestsCount(int32_t count) { requestsCount_ = count; }
    uint64_t bytesUploadedSoFar() const { return bytesUploadedSoFar_; }
    void setBytesUploadedSoFar(uint64_t bytes) { bytesUploadedSoFar_ = bytes; }
    uint64_t totalBytesToUpload() const { return totalBytesToUpload_; }
    void setTotalBytesToUpload(uint64_t bytes) { totalBytesToUpload_ = bytes; }
    uint64_t bytesDownloadedSoFar() const { return bytesDownloadedSoFar_; }
    void setBytesDownloadedSoFar(uint64_t bytes) { bytesDownloadedSoFar_ = bytes; }
    uint64_t totalBytesToDownload() const { return totalBytesToDownload_; }
    void setTotalBytesToDownload(uint64_t bytes) { totalBytesToDownload_ = bytes; }

protected:
    // Made by queue() only (a subclass's factory: by own()): the requests
    // report through weak references to it, which a queue on the stack or
    // from a bare `new` would not have, and it would never count down.
    WCNetworkQueue();
    // Puts a queue just made in the shared_ptr every queue lives in.
    static std::shared_ptr<WCNetworkQueue> own(WCNetworkQueue* made);
    // The queue a copy starts from: one of the copied queue's own class.
    virtual std::shared_ptr<WCNetworkQueue> emptyCopy() const { return queue(); }

private:
    // Sends `selector` with the request to the delegate, when both are there.
    void performRequestSelector(const RequestSelector& selector, WCHTTPRequest& request);
    // The delegate hears that the last request has ended.
    void queueFinishedIfNoneLeft(int32_t requestsLeft);
    // Hands `done` of `total` to the receiver as a fraction, on the main thread.
    static void updateProgressIndicator(const std::weak_ptr<WCProgressDelegate>& receiver, uint64_t done,
                                        uint64_t total);

    mutable std::mutex propertyMutex_;
    std::weak_ptr<WCProgressDelegate> uploadProgressDelegate_;
    std::weak_ptr<WCProgressDelegate> downloadProgressDelegate_;
    std::atomic<uint64_t> bytesUploadedSoFar_{0};
    std::atomic<uint64_t> totalBytesToUpload_{0};
    std::atomic<uint64_t> bytesDownloadedSoFar_{0};
    std::atomic<uint64_t> totalBytesToDownload_{0};
    std::atomic<int32_t> requestsCount_{0};

    WC_LOCKED_PROPERTY(std::weak_ptr<WCHTTPRequestDelegate>, delegate, setDelegate);
    WC_LOCKED_PROPERTY(RequestSelector, requestDidStartSelector, setRequestDidStartSelector);
    WC_LOCKED_PROPERTY(RequestSelector, requestDidReceiveResponseHeadersSelector,
                       setRequestDidReceiveResponseHeadersSelector);
    WC_LOCKED_PROPERTY(RequestSelector, requestDidFinishSelector, setRequestDidFinishSelector);
    WC_LOCKED_PROPERTY(RequestSelector, requestDidFailSelector, setRequestDidFailSelector);
    WC_LOCKED_PROPERTY(QueueSelector, queueDidFinishSelector, setQueueDidFinishSelector);
    WC_LOCKED_PROPERTY(bool, shouldCancelAllRequestsOnFailure, setShouldCancelAllRequestsOnFailure) = true;
    // YES counts bytes; NO counts each request as one unit.
    WC_LOCKED_PROPERTY(bool, showAccurateProgress, setShowAccurateProgress) = false;
    WC_LOCKED_PROPERTY(fnd::Value, userInfo, setUserInfo);
};
