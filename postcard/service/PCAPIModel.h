#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "network/RepeatedFailureLog.h"
#include "postcard/service/PCNetworkOperation.h"
#include "postcard/service/PCParsingOperation.h"
#include "postcard/service/PCQueryBuilder.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class PCAPIModel;

// Hears the result of a request, on the main thread. Both messages are optional.
class PCAPIModelDelegate {
public:
    virtual ~PCAPIModelDelegate() = default;
    // The reply decoded; it is in model.data().
    virtual void APIModelDidFinish(PCAPIModel& /*model*/, int /*requestType*/) {}
    // The transfer failed (the error), or the reply did not decode (no error).
    virtual void APIModelDidFinish(PCAPIModel& /*model*/, int /*requestType*/,
                                   const std::optional<fnd::Error>& /*error*/)
    {
    }
};

// One request to the postcard service: parameters in its query builder, the
// transfer on the shared network queue, the decode on the shared parsing
// queue, and the result to its delegate on the main thread. Made with
// std::make_shared; used on the main thread.
class PCAPIModel : public PCNetworkOperationDelegate,
                   public PCQueryResource,
                   public std::enable_shared_from_this<PCAPIModel> {
public:
    PCAPIModel() = default;
    ~PCAPIModel() override;
    PCAPIModel(const PCAPIModel&) = delete;
    PCAPIModel& operator=(const PCAPIModel&) = delete;

    std::weak_ptr<PCAPIModelDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PCAPIModelDelegate> delegate) { delegate_ = std::move(delegate); }
    int requestType() const { return requestType_; }
    PCQueryBuilder& queryBuilder() { return queryBuilder_; }
    const std::optional<fnd::Value>& data() const { return data_; }
    const fnd::Data& responseData() const { return responseData_; }
    const std::shared_ptr<PCNetworkOperation>& networkOperation() const { return networkOperation_; }
    const std::shared_ptr<PCParsingOperation>& parsingOperation() const { return parsingOperation_; }
    const std::optional<fnd::Error>& error() const { return error_; }
    // Whether the request may have reached the service although its answer
    // was lost: the transfer broke after connecting (sent, or partly sent),
    // or a reply came that does not decode. A request refused before it
    // went out (no host, no connection, no trusted peer) never did.
    bool answerLostAfterSending() const;
    // One log line for a request that failed: its path and what ended it.
    // Transfers that fail and replies that do not decode are logged here
    // already; a caller logs a reply that refuses.
    void logFailure(const std::string& cause) const;
    // A request sent again and again (the hello, the usage events) logs
    // through its kind's log, which writes a failure only when it differs
    // from the last one and forgets it at a success; set before the start.
    void setRepeatedFailureLog(std::shared_ptr<net::RepeatedFailureLog> log) { repeatedFailureLog_ = std::move(log); }
    // A request made in the background, beside one the user waits for (the
    // countries beside the hello), is quiet when it reached nothing: the
    // unreachable service is told once, by that other request.
    void setQuietWhenUnreachable(bool quiet) { quietWhenUnreachable_ = quiet; }

    // A POST sends the query as its body; any other method appends it to the
    // URL after "?" when there is one. No content type of its own.
    void APIRequestWithURL(const std::string& url, int requestType, const std::string& method = "GET");
    // A POST of the multipart body.
    void APIMultipartRequestWithURL(const std::string& url, int requestType);
    // The delegate hears nothing more; the transfer stops.
    void cancel();

    // The two points where a result is delivered (main thread).
    virtual void APIRequestDidFinish();
    virtual void APIRequestDidFinishWithError();

    // A request that cannot start (no host configured): the error path, on
    // the next turn of the main loop.
    void failBeforeStart(fnd::Error error);

    fnd::Value valueForKey(std::string_view key) const override;

    void networkOperationDidFinish(PCNetworkOperation& operation) override;
    void networkOperationDidFinishWithError(PCNetworkOperation& operation) override;

private:
    void begin(const std::string& url, const std::string& method, std::optional<fnd::Data> body,
               std::vector<std::pair<std::string, std::string>> headers);
    void parsingFinished(const std::shared_ptr<PCParsingOperation>& operation);
    void stopParsing();
    std::string loggableURL() const;

    std::weak_ptr<PCAPIModelDelegate> delegate_;
    int requestType_ = 0;
    PCQueryBuilder queryBuilder_{this};
    std::optional<fnd::Value> data_;
    fnd::Data responseData_;
    std::shared_ptr<PCNetworkOperation> networkOperation_;
    std::shared_ptr<PCParsingOperation> parsingOperation_;
    fnd::Operation::ObserverId parsingObserver_ = 0;
    std::optional<fnd::Error> error_;
    std::shared_ptr<net::RepeatedFailureLog> repeatedFailureLog_;
    bool quietWhenUnreachable_ = false;
};
