#pragma once

#include "network/URLConnection.h"

#include "foundation/Error.h"
#include "foundation/Operation.h"
#include "foundation/Thread.h"
#include "foundation/Value.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The promotion client's own error domain, shared by the request layer.
inline constexpr std::string_view kPMErrorDomain = "kPMError";
// An answer to a JSON request that is not a JSON object's text.
inline constexpr int kPMErrorNotJSON = 123;
// A request that ended without data or an error of its own (no connection
// could be made, or it was cancelled before it ran).
inline constexpr int kPMErrorNoResult = 124;
// An answer longer than PMHTTPManager::kMaxBodyLength.
inline constexpr int kPMErrorBodyTooLarge = 125;

// Told how a request ended: the received body, or why there is none.
class PMHTTPManagerDelegate {
public:
    virtual ~PMHTTPManagerDelegate() = default;
    virtual void receivedDataFromAFHTTPManager(const fnd::Result<fnd::Data>& result, const std::string& tag) = 0;
};

// One HTTP request of the promotion client as a self-finishing operation for
// the request layer's queue. main() hands the exchange to a thread of its
// own, which loads the URL on its own run loop (or synchronously), keeps the
// whole body in memory (bounded), tells the delegate there and then finishes
// the operation, so the queue's width bounds the requests in progress.
//
// A POST sends the variables as a form body: each name and value
// percent-encoded (only letters, digits and "-._~" stay), so that an "&",
// "=" or "+" inside a value reaches the service as it is. No header field of
// its own is set, and nothing is ever kept by a URL cache. HTTP status
// codes are not looked at: an error page is a body like any other.
class PMHTTPManager final : public fnd::Operation, public net::URLConnectionDelegate {
public:
    static constexpr std::string_view kDefaultMethod = "POST";
    static constexpr double kDefaultTimeOut = 20;
    // The service's answers are small: a body past this is not one of them.
    static constexpr size_t kMaxBodyLength = 16 * 1024 * 1024;

    static std::shared_ptr<PMHTTPManager> initWithURL(std::string url, std::weak_ptr<PMHTTPManagerDelegate> delegate,
                                                      fnd::Value vars = {}, std::string tag = {});
    static std::shared_ptr<PMHTTPManager> requestWithURL(std::string url,
                                                         std::weak_ptr<PMHTTPManagerDelegate> delegate);
    static std::shared_ptr<PMHTTPManager> requestWithURL(std::string url, std::weak_ptr<PMHTTPManagerDelegate> delegate,
                                                         std::string tag);
    static std::shared_ptr<PMHTTPManager> requestWithURL(std::string url, fnd::Value vars,
                                                         std::weak_ptr<PMHTTPManagerDelegate> delegate);
    static std::shared_ptr<PMHTTPManager>
    requestWithURL(std::string url, fnd::Value vars, std::weak_ptr<PMHTTPManagerDelegate> delegate, std::string tag);

    // Set before the operation is queued.
    const std::string& targetURL() const { return targetURL_; }
    void setDelegate(std::weak_ptr<PMHTTPManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    const fnd::Value& vars() const { return vars_; }
    void setVars(fnd::Value vars) { vars_ = std::move(vars); }
    const std::string& reqTag() const { return reqTag_; }
    void setReqTag(std::string tag) { reqTag_ = std::move(tag); }
    bool async() const { return async_; }
    void setAsync(bool async) { async_ = async; }
    const std::string& HTTPmethod() const { return HTTPmethod_; }
    void setHTTPmethod(std::string method) { HTTPmethod_ = std::move(method); }
    double HTTPTimeOut() const { return HTTPTimeOut_; }
    void setHTTPTimeOut(double seconds) { HTTPTimeOut_ = seconds; }

    bool isConcurrent() const override { return true; }
    void main() override;
    bool isFailed() const { return failed_; }
    // The status of the exchange's last response; 0 before one came.
    int statusCode() const { return statusCode_; }
    // The thread running the exchange, once main() has made it.
    std::shared_ptr<fnd::Thread> networkThread() const;

    // The form body for `vars` ("name=value" pairs joined by "&", in key order).
    static std::string formBody(const fnd::Value& vars);

    void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse&) override;
    void connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) override;

private:
    PMHTTPManager() = default;
    void download();
    net::URLRequest makeRequest() const;
    fnd::Result<fnd::Data> loadAsynchronously(const net::URLRequest& request);
    fnd::Result<fnd::Data> loadSynchronously(const net::URLRequest& request);
    void changeValuesForCompleteState(const fnd::Result<fnd::Data>& result);

    std::string targetURL_;
    std::weak_ptr<PMHTTPManagerDelegate> delegate_;
    fnd::Value vars_;
    std::string reqTag_;
    std::atomic<bool> async_ = true;
    std::string HTTPmethod_{kDefaultMethod};
    double HTTPTimeOut_ = kDefaultTimeOut;

    std::atomic<int> statusCode_ = 0;
    // The network thread's only.
    fnd::Data receivedData_;
    std::optional<fnd::Error> connectionError_;
    std::shared_ptr<net::URLConnection> theConnection_;
    bool done_ = false;

    std::atomic<bool> failed_ = false;
    mutable std::mutex threadLock_;
    std::shared_ptr<fnd::Thread> thread_;
};
