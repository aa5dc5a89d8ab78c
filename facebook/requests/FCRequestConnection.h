#pragma once

#include "facebook/core/FCLogger.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestMetadata.h"

#include "network/HTTPURLResponse.h"
#include "network/URLRequest.h"

#include "foundation/Error.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FCRequestBody;
class FCURLConnection;

// Runs Facebook requests over HTTP. One request is one call to its own
// address; several are one batch POST to the Graph root whose reply is split
// back into one result per request. A session due for a longer-lived token
// gets the extension call added to the same connection, and a reply saying
// its token is no longer valid closes it and clears the token before any
// handler runs.
//
// Every handler is called exactly once, in the order the requests were
// added, on the thread that started the connection (through its run loop),
// with either a result or an error of FacebookSDKDomain (codes 1, 3, 4, 5, 6;
// see FCErrorDomain.h). A connection is used once; it keeps itself alive
// until its reply has been handled.
//
// Adding a request after starting, or starting or setting the HTTP request
// twice, is a programming error: a development build stops there, the
// shipped program logs and ignores it (FCMisuse.h). A connection without requests, or a batch in
// which no request has a session with an application identifier and no
// default one is set, has no HTTP request (FCErrorRequestNotBuilt): start
// sends nothing and hands that error to every handler.
class FCRequestConnection : public std::enable_shared_from_this<FCRequestConnection> {
public:
    enum State : int { Created = 0, RequestGiven = 1, Started = 2, Completed = 3, Cancelled = 4 };

    static constexpr double kDefaultTimeout = 180;
    // The REST call that extends a token, and the most requests a connection
    // may hold for one to be added.
    static constexpr std::string_view kExtendTokenRestMethod = "auth.extendSSOAccessToken";
    static constexpr size_t kMaximumBatchSize = 50;

    static std::shared_ptr<FCRequestConnection> init() { return initWithTimeout(kDefaultTimeout); }
    static std::shared_ptr<FCRequestConnection> initWithTimeout(double timeout);

    void addRequest(std::shared_ptr<FCRequest> request, FCRequestHandler handler,
                    std::optional<std::string> batchEntryName = std::nullopt);

    void start() { startWithCacheIdentity(std::nullopt, false); }
    // With an identity the reply is kept in the reply cache under
    // "FCRequestCache://<identity>/<address>" when its status is 200, and,
    // when `skipRoundtripIfCached`, a kept reply answers without a transfer.
    void startWithCacheIdentity(const std::optional<std::string>& cacheIdentity, bool skipRoundtripIfCached);
    // Every handler not yet called gets FacebookSDKDomain code 1.
    void cancel();

    // The HTTP request given with setUrlRequest, or one built from the requests.
    fnd::Result<net::URLRequest> urlRequest();
    void setUrlRequest(net::URLRequest request);
    const std::optional<net::HTTPURLResponse>& urlResponse() const { return urlResponse_; }
    bool isResultFromCache() const { return isResultFromCache_; }
    State state() const { return state_; }
    double timeout() const { return timeout_; }
    const std::vector<FCRequestMetadata>& requests() const { return requests_; }
    std::string description() const;

    // "FCiOSSDK.3.1.1": the service knows the client by it.
    static std::string userAgent();

    // --- Shortcuts: the request of FCRequest's constructor of the same name
    // on a new connection with the default time-out, started at once.
    static std::shared_ptr<FCRequestConnection> startForMeWithCompletionHandler(FCRequestHandler handler);
    static std::shared_ptr<FCRequestConnection> startForMyFriendsWithCompletionHandler(FCRequestHandler handler);
    static std::shared_ptr<FCRequestConnection> startForUploadPhoto(gfx::ImageRef photo, FCRequestHandler handler);
    static std::shared_ptr<FCRequestConnection> startForPostStatusUpdate(std::string_view message,
                                                                         FCRequestHandler handler);
    static std::shared_ptr<FCRequestConnection> startForPostStatusUpdate(std::string_view message,
                                                                         const std::optional<FCGraphValue>& place,
                                                                         const std::vector<FCGraphValue>& tags,
                                                                         FCRequestHandler handler);
    static std::shared_ptr<FCRequestConnection> startForPlacesSearchAtCoordinate(double latitude, double longitude,
                                                                                 int radiusInMeters, int resultsLimit,
                                                                                 std::string_view searchText,
                                                                                 FCRequestHandler handler);
    static std::shared_ptr<FCRequestConnection> startWithGraphPath(std::string_view graphPath,
                                                                   FCRequestHandler handler);
    static std::shared_ptr<FCRequestConnection>
    startForPostWithGraphPath(std::string_view graphPath, FCGraphObject graphObject, FCRequestHandler handler);
    static std::shared_ptr<FCRequestConnection> startWithGraphPath(std::string_view graphPath,
                                                                   const FCRequestParameters& parameters,
                                                                   std::string_view HTTPMethod,
                                                                   FCRequestHandler handler);

    // Hands `data` to the reply handling as if a transfer had ended with it
    // (no response: a cached reply; else that response), without a network.
    // For the fuzz target and tests of the reply reader.
    void completeWithReplyForTesting(const std::optional<net::HTTPURLResponse>& response, const fnd::Data& data);

private:
    struct PrivateTag {};

public:
    FCRequestConnection(PrivateTag, double timeout);

private:
    using Attachments = std::vector<std::pair<std::string, FCRequestParameters::Parameter>>;

    fnd::Result<net::URLRequest> requestWithBatch(double timeout);
    std::string urlStringForSingleRequest(FCRequest& request, bool forBatch) const;
    fnd::Value batchEntry(const FCRequestMetadata& metadata, Attachments& attachments) const;
    void logRequest(const net::URLRequest& request, size_t bodyLength, const FCLogger* bodyLogger,
                    const FCLogger* attachmentLogger);
    // The identifier of the first request's session that has one, else the default.
    std::string batchAppID() const;
    void addPiggybackRequests();
    void addRequestToExtendTokenForSession(const std::shared_ptr<FCSession>& session);

    // One log line for a failed transfer, or for each failed entry of a batch.
    void logFailures(const std::optional<fnd::Error>& transportError, int status, const fnd::Value& results) const;
    void completeWithResponse(const std::optional<net::HTTPURLResponse>& response, const fnd::Data* data,
                              const std::optional<fnd::Error>& transportError);
    void completeWithResults(const fnd::Value& results, const std::optional<fnd::Error>& connectionError);
    void completeDeprecated(const fnd::Data* data, const fnd::Value& results, const std::optional<fnd::Error>& error);
    void keepSessionHealthy(const std::shared_ptr<FCSession>& session, const fnd::Error& error, size_t index);
    void logResponse(const std::optional<fnd::Error>& error, const fnd::Data* data, const fnd::Value& results);

    std::shared_ptr<FCURLConnection> connection_;
    std::vector<FCRequestMetadata> requests_;
    State state_ = Created;
    double timeout_;
    std::optional<net::URLRequest> internalUrlRequest_;
    std::optional<net::HTTPURLResponse> urlResponse_;
    // Where the transfer went, for the log line of a failure.
    std::optional<fnd::URL> sentURL_;
    std::shared_ptr<FCRequest> deprecatedRequest_;
    FCLogger logger_;
    uint32_t requestStartTime_ = 0;
    bool isResultFromCache_ = false;
};
