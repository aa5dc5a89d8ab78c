#include "postcard/service/PCNetworkOperation.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/URL.h"
#include "network/URLErrors.h"
#include "network/URLRequest.h"

namespace {

std::mutex sharedNetworkQueueMutex;

// Never freed: the transfers run on the main run loop, which no longer turns
// once the process exits, and freeing a queue waits for its operations, so a
// transfer in flight at exit would hang the process for good.
std::shared_ptr<fnd::OperationQueue>& sharedNetworkQueue()
{
    static auto* queue = new std::shared_ptr<fnd::OperationQueue>();
    return *queue;
}

}  // namespace

std::shared_ptr<PCNetworkOperation>
PCNetworkOperation::networkOperationWithURLString(std::string url, std::weak_ptr<PCNetworkOperationDelegate> delegate)
{
    return std::make_shared<PCNetworkOperation>(std::move(url), std::move(delegate));
}

PCNetworkOperation::PCNetworkOperation(std::string url, std::weak_ptr<PCNetworkOperationDelegate> delegate)
    : operationURL_(std::move(url)), delegate_(std::move(delegate))
{
}

PCNetworkOperation::~PCNetworkOperation()
{
    if (connection_)
        connection_->cancel();
}

std::shared_ptr<fnd::OperationQueue> PCNetworkOperation::sharedNetworkOperationQueue()
{
    std::lock_guard lock(sharedNetworkQueueMutex);
    std::shared_ptr<fnd::OperationQueue>& queue = sharedNetworkQueue();
    if (!queue || queue->operationCount() == 0) {
        queue = std::make_shared<fnd::OperationQueue>();
        queue->setName("PCNetworkOperationQueue");
        queue->setMaxConcurrentOperationCount(kMaximumConcurrentTransfers);
    }
    return queue;
}

void PCNetworkOperation::beginOperation() { sharedNetworkOperationQueue()->addOperation(shared_from_this()); }

void PCNetworkOperation::start()
{
    if (!markExecuting())
        return;
    // Every transfer runs on the main run loop; the queue's thread only
    // counts it as in flight until it finishes.
    auto self = std::static_pointer_cast<PCNetworkOperation>(shared_from_this());
    fnd::RunLoop::main().post([self] { self->startConnection(); });
}

void PCNetworkOperation::startConnection()
{
    if (isCancelled()) {
        if (!isFinished())
            markFinished();
        return;
    }
    auto url = fnd::URL::parse(operationURL_);
    if (!url) {
        fail(fnd::Error::make(net::kURLErrorDomain, net::kURLErrorBadURL, "The request's URL is not usable."));
        return;
    }
    net::URLRequest request(*url);
    if (!requestMethod_.empty())
        request.setHTTPMethod(requestMethod_);
    for (const auto& [name, value] : requestHeaders_)
        request.setValueForHTTPHeaderField(value, name);
    if (requestBody_)
        request.setHTTPBody(*requestBody_);
    request.setTimeoutInterval(timeoutInterval_);
    connection_ = net::URLConnection::connectionWithRequest(
        request, std::static_pointer_cast<PCNetworkOperation>(shared_from_this()));
}

std::shared_ptr<PCNetworkOperationDelegate> PCNetworkOperation::currentDelegate()
{
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void PCNetworkOperation::connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& response)
{
    // A redirect or a repeated response keeps only the last body.
    responseData_.clear();
    responseStatusCode_ = response.statusCode();
}

void PCNetworkOperation::connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& data)
{
    if (responseData_.size() + data.size() > kMaximumReplySize) {
        connection.cancel();
        responseData_.clear();
        fail(fnd::Error::make(net::kURLErrorDomain, kReplyTooLargeErrorCode,
                              "The postcard service's reply is larger than 16 MiB."));
        return;
    }
    responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void PCNetworkOperation::connectionDidFinishLoading(net::URLConnection&) { finish(false); }

void PCNetworkOperation::connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) { fail(error); }

void PCNetworkOperation::fail(const fnd::Error& error)
{
    responseError_ = error;
    finish(true);
}

void PCNetworkOperation::finish(bool failed)
{
    connection_.reset();
    if (isCancelled() || isFinished())
        return;
    markFinished();
    auto delegate = currentDelegate();
    if (!delegate || isCancelled())
        return;
    if (failed)
        delegate->networkOperationDidFinishWithError(*this);
    else
        delegate->networkOperationDidFinish(*this);
}

void PCNetworkOperation::cancel()
{
    {
        std::lock_guard lock(delegateMutex_);
        delegate_.reset();
    }
    if (isCancelled())
        return;
    const bool wasExecuting = isExecuting() && !isFinished();
    fnd::Operation::cancel();
    auto self = std::static_pointer_cast<PCNetworkOperation>(shared_from_this());
    // The connection lives on the main thread: stopped there, at once when
    // this is the main thread, so that the queue's slot is free at once too.
    auto stop = [self, wasExecuting] {
        if (self->connection_) {
            self->connection_->cancel();
            self->connection_.reset();
        }
        if (wasExecuting && !self->isFinished())
            self->markFinished();
    };
    if (fnd::Thread::isMainThread())
        stop();
    else
        fnd::RunLoop::main().post(std::move(stop));
}
