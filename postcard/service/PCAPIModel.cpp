#include "postcard/service/PCAPIModel.h"

#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/WeakSelf.h"
#include "network/RequestFailure.h"
#include "postcard/service/PCServiceSettings.h"

#include <string>

PCAPIModel::~PCAPIModel()
{
    stopParsing();
    if (networkOperation_)
        networkOperation_->cancel();
}

fnd::Value PCAPIModel::valueForKey(std::string_view key) const
{
    if (key == "requestType")
        return requestType_;
    return {};
}

void PCAPIModel::APIRequestWithURL(const std::string& url, int requestType, const std::string& method)
{
    requestType_ = requestType;
    const std::string query = queryBuilder_.queryString();
    if (method == "POST") {
        begin(url, method, fnd::Data(query.begin(), query.end()), {});
        return;
    }
    begin(query.empty() ? url : url + "?" + query, method, std::nullopt, {});
}

void PCAPIModel::APIMultipartRequestWithURL(const std::string& url, int requestType)
{
    requestType_ = requestType;
    fnd::Data body = queryBuilder_.queryData();
    std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Type", "multipart/form-data; boundary=" + std::string(PCQueryBuilder::kMultipartBoundary)},
        {"Content-Length", std::to_string(body.size())},
    };
    begin(url, "POST", std::move(body), std::move(headers));
}

void PCAPIModel::begin(const std::string& url, const std::string& method, std::optional<fnd::Data> body,
                       std::vector<std::pair<std::string, std::string>> headers)
{
    networkOperation_ = PCNetworkOperation::networkOperationWithURLString(url, weak_from_this());
    networkOperation_->setRequestMethod(method);
    networkOperation_->setRequestBody(std::move(body));
    networkOperation_->setRequestHeaders(std::move(headers));
    networkOperation_->setTimeoutInterval(postcardRequestTimeout());
    networkOperation_->beginOperation();
}

void PCAPIModel::failBeforeStart(fnd::Error error)
{
    error_ = std::move(error);
    fnd::RunLoop::main().post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->APIRequestDidFinishWithError();
    });
}

void PCAPIModel::cancel()
{
    delegate_.reset();
    stopParsing();
    if (networkOperation_) {
        networkOperation_->cancel();
        networkOperation_.reset();
    }
}

void PCAPIModel::stopParsing()
{
    if (!parsingOperation_)
        return;
    parsingOperation_->removeObserver(parsingObserver_);
    parsingOperation_->cancel();
    parsingOperation_.reset();
}

void PCAPIModel::networkOperationDidFinish(PCNetworkOperation& operation)
{
    responseData_ = operation.responseData();
    if (parsingOperation_)
        return;
    parsingOperation_ = PCParsingOperation::operationWithData(responseData_);
    // The observer runs on the parsing thread: it touches nothing of the
    // model there, and the model, if still alive, takes the result on the
    // main thread only if this decode is still its own.
    std::weak_ptr<PCAPIModel> weak = weak_from_this();
    std::weak_ptr<PCParsingOperation> weakOperation = parsingOperation_;
    parsingObserver_ = parsingOperation_->addObserver([weak, weakOperation](fnd::Operation&, std::string_view key) {
        if (key != fnd::Operation::kIsFinishedKey)
            return;
        fnd::RunLoop::main().post([weak, weakOperation] {
            auto self = weak.lock();
            auto finished = weakOperation.lock();
            if (self && finished && self->parsingOperation_ == finished)
                self->parsingFinished(finished);
        });
    });
    parsingOperation_->beginOperation();
}

void PCAPIModel::parsingFinished(const std::shared_ptr<PCParsingOperation>& operation)
{
    data_ = operation->data();
    // The service's replies are read whatever their status (an error reply
    // says why in its body), but a failing status is still the request's
    // failure to log.
    const int status = networkOperation_ ? networkOperation_->responseStatusCode() : 0;
    const bool failingStatus = status < 200 || status >= 300;
    if (!data_)
        logFailure((failingStatus ? net::requestFailureCause(status) + ", " : std::string()) + "the reply is not JSON");
    else if (failingStatus)
        logFailure(net::requestFailureCause(status));
    else if (repeatedFailureLog_ && networkOperation_)
        repeatedFailureLog_->succeeded(loggableURL());
    if (data_)
        APIRequestDidFinish();
    else
        APIRequestDidFinishWithError();
}

void PCAPIModel::networkOperationDidFinishWithError(PCNetworkOperation& operation)
{
    error_ = operation.responseError();
    if (error_ && !(quietWhenUnreachable_ && !net::requestMayHaveReachedServer(*error_)))
        logFailure(net::requestFailureCause(*error_));
    APIRequestDidFinishWithError();
}

bool PCAPIModel::answerLostAfterSending() const
{
    if (!networkOperation_)
        return false;  // it never started
    if (error_)
        return net::requestMayHaveReachedServer(*error_);
    return !data_;  // a whole reply came, but not one that decodes
}

std::string PCAPIModel::loggableURL() const
{
    // Only the path: the query of a GET carries the account's e-mail,
    // names and addresses.
    const std::string url = networkOperation_ ? networkOperation_->operationURL() : std::string();
    return url.substr(0, url.find('?'));
}

void PCAPIModel::logFailure(const std::string& cause) const
{
    if (repeatedFailureLog_)
        repeatedFailureLog_->failed(std::string_view(loggableURL()), cause);
    else
        net::logRequestFailure("Postcard", loggableURL(), cause);
}

void PCAPIModel::APIRequestDidFinish()
{
    if (auto delegate = delegate_.lock())
        delegate->APIModelDidFinish(*this, requestType_);
}

void PCAPIModel::APIRequestDidFinishWithError()
{
    if (auto delegate = delegate_.lock())
        delegate->APIModelDidFinish(*this, requestType_, error_);
}
