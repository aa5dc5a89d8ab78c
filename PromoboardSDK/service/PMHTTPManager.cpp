#include "PromoboardSDK/service/PMHTTPManager.h"

#include "network/URLErrors.h"

#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "foundation/URL.h"

#include <algorithm>

namespace {

// How long the network thread waits beyond the request's own time-out (an
// inactivity limit the connection enforces) before it gives up on a
// connection that never ends.
double waitLimitFor(double timeOut) { return std::max(2 * timeOut, timeOut + 10); }

fnd::Error pmError(int code, std::string description)
{
    return fnd::Error::make(std::string(kPMErrorDomain), code, std::move(description));
}

}  // namespace

std::shared_ptr<PMHTTPManager> PMHTTPManager::initWithURL(std::string url,
                                                          std::weak_ptr<PMHTTPManagerDelegate> delegate,
                                                          fnd::Value vars, std::string tag)
{
    auto manager = std::shared_ptr<PMHTTPManager>(new PMHTTPManager());
    manager->targetURL_ = std::move(url);
    manager->delegate_ = std::move(delegate);
    manager->vars_ = std::move(vars);
    manager->reqTag_ = std::move(tag);
    return manager;
}

std::shared_ptr<PMHTTPManager> PMHTTPManager::requestWithURL(std::string url,
                                                             std::weak_ptr<PMHTTPManagerDelegate> delegate)
{
    return initWithURL(std::move(url), std::move(delegate));
}

std::shared_ptr<PMHTTPManager>
PMHTTPManager::requestWithURL(std::string url, std::weak_ptr<PMHTTPManagerDelegate> delegate, std::string tag)
{
    return initWithURL(std::move(url), std::move(delegate), {}, std::move(tag));
}

std::shared_ptr<PMHTTPManager> PMHTTPManager::requestWithURL(std::string url, fnd::Value vars,
                                                             std::weak_ptr<PMHTTPManagerDelegate> delegate)
{
    return initWithURL(std::move(url), std::move(delegate), std::move(vars));
}

std::shared_ptr<PMHTTPManager> PMHTTPManager::requestWithURL(std::string url, fnd::Value vars,
                                                             std::weak_ptr<PMHTTPManagerDelegate> delegate,
                                                             std::string tag)
{
    return initWithURL(std::move(url), std::move(delegate), std::move(vars), std::move(tag));
}

std::shared_ptr<fnd::Thread> PMHTTPManager::networkThread() const
{
    std::lock_guard lock(threadLock_);
    return thread_;
}

void PMHTTPManager::main()
{
    // The thread keeps the operation alive until it has finished it.
    auto self = std::static_pointer_cast<PMHTTPManager>(shared_from_this());
    std::lock_guard lock(threadLock_);
    thread_ = fnd::Thread::detach([self] { self->download(); }, "promotion request");
}

std::string PMHTTPManager::formBody(const fnd::Value& vars)
{
    std::string body;
    if (!vars.isDictionary())
        return body;
    for (const auto& [name, value] : vars.dictionaryValue()) {
        if (!body.empty())
            body += '&';
        const std::string text = value.isString() ? value.string() : fnd::objectDescription(value);
        body += fnd::percentEncode(name) + "=" + fnd::percentEncode(text);
    }
    return body;
}

net::URLRequest PMHTTPManager::makeRequest() const
{
    net::URLRequest request;
    request.setURL(fnd::URL::parse(targetURL_));
    request.setTimeoutInterval(HTTPTimeOut_);
    request.setHTTPMethod(HTTPmethod_);
    if (HTTPmethod_ == "POST" && vars_.isDictionary()) {
        const std::string body = formBody(vars_);
        request.setHTTPBody(std::vector<uint8_t>(body.begin(), body.end()));
    }
    return request;
}

void PMHTTPManager::download()
{
    done_ = false;
    statusCode_ = 0;
    connectionError_.reset();
    receivedData_.clear();
    const net::URLRequest request = makeRequest();
    fnd::Result<fnd::Data> result = pmError(kPMErrorNoResult, "no request could be made: the address is not usable");
    if (!request.url()) {
        failed_ = true;
    } else {
        result = async_ ? loadAsynchronously(request) : loadSynchronously(request);
    }
    changeValuesForCompleteState(result);
}

fnd::Result<fnd::Data> PMHTTPManager::loadAsynchronously(const net::URLRequest& request)
{
    auto self = std::static_pointer_cast<PMHTTPManager>(shared_from_this());
    theConnection_ = net::URLConnection::connectionWithRequest(request, self);
    if (!theConnection_) {
        failed_ = true;
        return pmError(kPMErrorNoResult, "no connection could be made");
    }
    failed_ = false;
    // Never run(): it returns only on stop(), and a connection that ends
    // leaves no source behind to say so. A cancel ends the wait too: the
    // layer cancels what is in flight when the process exits.
    fnd::RunLoop::current().runUntil([this] { return done_ || isCancelled(); }, waitLimitFor(HTTPTimeOut_));
    if (!done_) {
        theConnection_->cancel();
        failed_ = true;
        connectionError_ = isCancelled()
            ? fnd::Error::make(net::kURLErrorDomain, net::kURLErrorCancelled, "The request was cancelled.")
            : fnd::Error::make(net::kURLErrorDomain, net::kURLErrorTimedOut, "The request timed out.");
    }
    theConnection_.reset();
    // The ended connection lets go of its stream on a later turn of this
    // thread's loop: that turn comes now, so the request holds nothing of the
    // network layer once it says it has finished (the exit waits for that).
    fnd::RunLoop::current().runOnce(0);
    if (connectionError_)
        return *connectionError_;
    return std::move(receivedData_);
}

fnd::Result<fnd::Data> PMHTTPManager::loadSynchronously(const net::URLRequest& request)
{
    auto loaded = net::URLConnection::sendSynchronousRequest(request);
    statusCode_ = loaded.response ? loaded.response->statusCode() : 0;
    if (loaded.data.empty() && loaded.error) {
        failed_ = true;
        return *loaded.error;
    }
    if (loaded.data.size() > kMaxBodyLength) {
        failed_ = true;
        return pmError(kPMErrorBodyTooLarge, "the answer is longer than 16 MiB");
    }
    return std::move(loaded.data);
}

void PMHTTPManager::changeValuesForCompleteState(const fnd::Result<fnd::Data>& result)
{
    if (auto delegate = delegate_.lock())
        delegate->receivedDataFromAFHTTPManager(result, reqTag_);
    markFinished();
}

void PMHTTPManager::connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& response)
{
    // Each response starts the body again: after a redirect only the last counts.
    receivedData_.clear();
    statusCode_ = response.statusCode();
}

void PMHTTPManager::connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& data)
{
    if (done_)
        return;
    if (receivedData_.size() + data.size() > kMaxBodyLength) {
        connection.cancel();
        failed_ = true;
        connectionError_ = pmError(kPMErrorBodyTooLarge, "the answer is longer than 16 MiB");
        done_ = true;
        return;
    }
    receivedData_.insert(receivedData_.end(), data.begin(), data.end());
}

void PMHTTPManager::connectionDidFinishLoading(net::URLConnection&) { done_ = true; }

void PMHTTPManager::connectionDidFailWithError(net::URLConnection&, const fnd::Error& error)
{
    failed_ = true;
    connectionError_ = error;
    done_ = true;
}
