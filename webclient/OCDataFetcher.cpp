#include "webclient/OCDataFetcher.h"

void OCDataFetcher::start(std::shared_ptr<OCMutableURLRequest> request,
                          std::function<void(const Ticket&, const fnd::Data&)> didFinish,
                          std::function<void(const Ticket&, const fnd::Error&)> didFail, bool prepareRequest)
{
    request_ = std::move(request);
    didFinish_ = std::move(didFinish);
    didFail_ = std::move(didFail);
    response_.reset();
    responseData_.clear();
    if (prepareRequest)
        request_->prepare();
    connection_ = net::URLConnection::connectionWithRequest(*request_, shared_from_this());
}

void OCDataFetcher::connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& response)
{
    // Only the last response's bytes belong to the answer.
    response_ = response;
    responseData_.clear();
}

void OCDataFetcher::connectionDidReceiveData(net::URLConnection&, const fnd::Data& data)
{
    responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void OCDataFetcher::connectionDidFinishLoading(net::URLConnection&)
{
    // A load that ended without any response has no status to hold against it.
    const bool succeeded = !response_ || response_->statusCode() < 400;
    auto ticket = std::make_shared<OCServiceTicket>(request_, response_, std::move(responseData_), succeeded);
    responseData_.clear();
    connection_.reset();
    if (didFinish_)
        didFinish_(ticket, ticket->data());
}

void OCDataFetcher::connectionDidFailWithError(net::URLConnection&, const fnd::Error& error)
{
    auto ticket = std::make_shared<OCServiceTicket>(request_, response_, std::move(responseData_), false);
    responseData_.clear();
    connection_.reset();
    if (didFail_)
        didFail_(ticket, error);
}
