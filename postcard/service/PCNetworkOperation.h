#pragma once

#include "foundation/Error.h"
#include "foundation/Operation.h"
#include "foundation/OperationQueue.h"
#include "network/URLConnection.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PCNetworkOperation;

// Hears how a transfer ended, on the main thread. Both messages are optional.
class PCNetworkOperationDelegate {
public:
    virtual ~PCNetworkOperationDelegate() = default;
    virtual void networkOperationDidFinish(PCNetworkOperation& /*operation*/) {}
    virtual void networkOperationDidFinishWithError(PCNetworkOperation& /*operation*/) {}
};

// One transfer of the postcard client: a self-finishing operation whose
// connection runs on the main run loop, whatever thread the queue starts it
// on. Every completed reply counts as finished, whatever its status; the
// reply is bounded (a broken server could otherwise fill the memory).
class PCNetworkOperation : public fnd::Operation, public net::URLConnectionDelegate {
public:
    static constexpr size_t kMaximumReplySize = 16 * 1024 * 1024;
    // The error of a reply past that size, in the URL loading domain.
    static constexpr int64_t kReplyTooLargeErrorCode = -1103;
    // Transfers in flight at once.
    static constexpr int kMaximumConcurrentTransfers = 10;

    static std::shared_ptr<PCNetworkOperation>
    networkOperationWithURLString(std::string url, std::weak_ptr<PCNetworkOperationDelegate> delegate);

    const std::string& operationURL() const { return operationURL_; }
    // Empty: the default method (GET).
    const std::string& requestMethod() const { return requestMethod_; }
    void setRequestMethod(std::string method) { requestMethod_ = std::move(method); }
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return requestHeaders_; }
    void setRequestHeaders(std::vector<std::pair<std::string, std::string>> headers)
    {
        requestHeaders_ = std::move(headers);
    }
    const std::optional<fnd::Data>& requestBody() const { return requestBody_; }
    void setRequestBody(std::optional<fnd::Data> body) { requestBody_ = std::move(body); }
    // Seconds of inactivity after which the transfer fails.
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    // Main thread only, like the delegate messages.
    const std::shared_ptr<net::URLConnection>& connection() const { return connection_; }
    const fnd::Data& responseData() const { return responseData_; }
    const std::optional<fnd::Error>& responseError() const { return responseError_; }
    // The last response's status; 0 before any response.
    int responseStatusCode() const { return responseStatusCode_; }

    // Adds the operation to the shared network queue.
    void beginOperation();

    void start() override;
    void cancel() override;
    bool isConcurrent() const override { return true; }

    // The queue of transfers: at most ten at once; an idle queue is replaced
    // by a new one at the next request.
    static std::shared_ptr<fnd::OperationQueue> sharedNetworkOperationQueue();

    // Connection events (main thread).
    void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse&) override;
    void connectionDidReceiveData(net::URLConnection&, const fnd::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) override;

    PCNetworkOperation(std::string url, std::weak_ptr<PCNetworkOperationDelegate> delegate);
    ~PCNetworkOperation() override;

private:
    void startConnection();
    void fail(const fnd::Error& error);
    void finish(bool failed);
    std::shared_ptr<PCNetworkOperationDelegate> currentDelegate();

    const std::string operationURL_;
    std::string requestMethod_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::optional<fnd::Data> requestBody_;
    double timeoutInterval_ = 60;
    std::shared_ptr<net::URLConnection> connection_;
    fnd::Data responseData_;
    std::optional<fnd::Error> responseError_;
    int responseStatusCode_ = 0;
    // Cleared by cancel() on any thread, read on the main thread.
    std::mutex delegateMutex_;
    std::weak_ptr<PCNetworkOperationDelegate> delegate_;
};
