#pragma once

#include "facebook/core/FCGraphObject.h"
#include "facebook/requests/FCRequestParameters.h"

#include "network/HTTPURLResponse.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class FCRequest;
class FCRequestConnection;
class FCSession;
class FCURLConnection;

// The handler of one request: the connection that ran it, then exactly one
// of a result (the reply as a graph object, or a graph object array for a
// reply that is a JSON array) and an error.
using FCRequestHandler = std::function<void(FCRequestConnection& connection, const std::optional<FCGraphValue>& result,
                                            const std::optional<fnd::Error>& error)>;

// The older, delegate-based way to hear about one request. Every message is
// optional; nothing in the application gives a request a delegate.
class FCRequestDelegate {
public:
    virtual ~FCRequestDelegate() = default;
    virtual void requestLoading(FCRequest& /*request*/) {}
    virtual void requestDidReceiveResponse(FCRequest& /*request*/, const net::HTTPURLResponse& /*response*/) {}
    virtual void requestDidLoadRawResponse(FCRequest& /*request*/, const fnd::Data& /*data*/) {}
    virtual void requestDidLoad(FCRequest& /*request*/, const fnd::Value& /*result*/) {}
    virtual void requestDidFailWithError(FCRequest& /*request*/, const fnd::Error& /*error*/) {}
};

// One call to the Graph interface (a path such as "me/photos") or to the
// older REST interface (a method such as "auth.extendSSOAccessToken"): the
// session whose token it carries, its parameters, its HTTP method and, for
// posts, a graph object whose properties become form fields. It does not
// talk to the network itself: FCRequestConnection runs it.
//
// Every request's parameters start with "migration_bundle", which tells the
// service which generation of its interface the client was written against.
class FCRequest : public std::enable_shared_from_this<FCRequest> {
public:
    static constexpr std::string_view kMigrationBundleKey = "migration_bundle";
    static constexpr std::string_view kMigrationBundle = "fcclient:20121003";
    // The states of the older interface.
    static constexpr unsigned kStateLoading = 1;
    static constexpr unsigned kStateFinished = 2;

    // --- Constructors; an empty method is "GET".
    static std::shared_ptr<FCRequest> init();
    static std::shared_ptr<FCRequest> initWithSession(std::shared_ptr<FCSession> session, std::string_view graphPath);
    static std::shared_ptr<FCRequest> initWithSession(std::shared_ptr<FCSession> session, std::string_view graphPath,
                                                      const FCRequestParameters& parameters,
                                                      std::string_view HTTPMethod);
    static std::shared_ptr<FCRequest> initForPostWithSession(std::shared_ptr<FCSession> session,
                                                             std::string_view graphPath, FCGraphObject graphObject);
    static std::shared_ptr<FCRequest> initWithSessionRestMethod(std::shared_ptr<FCSession> session,
                                                                std::string_view restMethod,
                                                                const FCRequestParameters& parameters,
                                                                std::string_view HTTPMethod);

    // --- The requests the application makes, each on the active session
    // when it is open, else on none (no token is sent).
    static std::shared_ptr<FCRequest> requestForMe();
    static std::shared_ptr<FCRequest> requestForMyFriends();
    static std::shared_ptr<FCRequest> requestForUploadPhoto(gfx::ImageRef photo);
    static std::shared_ptr<FCRequest> requestForGraphPath(std::string_view graphPath);
    static std::shared_ptr<FCRequest> requestForPostWithGraphPath(std::string_view graphPath,
                                                                  FCGraphObject graphObject);
    static std::shared_ptr<FCRequest> requestForPostStatusUpdate(std::string_view message);
    // "place" is the place's id; "tags" the ids of the tagged objects.
    static std::shared_ptr<FCRequest> requestForPostStatusUpdate(std::string_view message,
                                                                 const std::optional<FCGraphValue>& place,
                                                                 const std::vector<FCGraphValue>& tags);
    static std::shared_ptr<FCRequest> requestWithGraphPath(std::string_view graphPath,
                                                           const FCRequestParameters& parameters,
                                                           std::string_view HTTPMethod);
    static std::shared_ptr<FCRequest> requestForPlacesSearchAtCoordinate(double latitude, double longitude,
                                                                         int radiusInMeters, int resultsLimit,
                                                                         std::string_view searchText);

    // A new connection with the default time-out, holding this request
    // alone, started at once and returned.
    std::shared_ptr<FCRequestConnection> startWithCompletionHandler(FCRequestHandler handler);

    // --- Accessors. `parameters` is the request's own map, so callers add
    // entries in place.
    FCRequestParameters& parameters() { return parameters_; }
    const FCRequestParameters& parameters() const { return parameters_; }
    const std::shared_ptr<FCSession>& session() const { return session_; }
    void setSession(std::shared_ptr<FCSession> session) { session_ = std::move(session); }
    const std::optional<std::string>& graphPath() const { return graphPath_; }
    void setGraphPath(std::optional<std::string> path) { graphPath_ = std::move(path); }
    const std::optional<std::string>& restMethod() const { return restMethod_; }
    void setRestMethod(std::optional<std::string> method) { restMethod_ = std::move(method); }
    const std::string& HTTPMethod() const { return HTTPMethod_; }
    void setHTTPMethod(std::string_view method) { HTTPMethod_ = method.empty() ? "GET" : std::string(method); }
    const std::optional<FCGraphObject>& graphObject() const { return graphObject_; }
    // A graph object is posted: the method becomes "POST".
    void setGraphObject(std::optional<FCGraphObject> object);

    // --- The older interface's fields.
    const std::weak_ptr<FCRequestDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<FCRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& url() const { return url_; }
    void setUrl(std::string_view url) { url_ = url; }
    const std::string& httpMethod() const { return HTTPMethod_; }
    FCRequestParameters& params() { return parameters_; }
    const std::shared_ptr<FCURLConnection>& connection() const { return connection_; }
    void setConnection(std::shared_ptr<FCURLConnection> connection) { connection_ = std::move(connection); }
    const fnd::Data& responseText() const { return responseText_; }
    void setResponseText(fnd::Data text) { responseText_ = std::move(text); }
    unsigned state() const { return state_; }
    void setState(unsigned state) { state_ = state; }
    bool loading() const { return state_ == kStateLoading; }
    const std::optional<fnd::Error>& error() const { return error_; }
    void setError(std::optional<fnd::Error> error) { error_ = std::move(error); }
    bool sessionDidExpire() const { return sessionDidExpire_; }
    void setSessionDidExpire(bool expired) { sessionDidExpire_ = expired; }

    std::string description() const;

    // --- URL building, shared with the login.
    // The base URL followed by "?" (or "&" when it already has a query) and
    // the parameters as "key=value" pairs joined by "&", values
    // percent-encoded, in the parameters' order; with no pairs the URL ends
    // in the bare separator. Images and data cannot travel in a URL and are
    // left out (under GET that is logged: the upload is lost).
    static std::string serializeURL(std::string_view baseURL, const FCRequestParameters& params,
                                    std::string_view httpMethod = "GET");
    // The text a parameter stands for in a URL or a form: a string as it
    // is, a boolean as 1 or 0, another number in its shortest form, a
    // graph object as JSON. Not for uploads.
    static std::string parameterText(const FCRequestParameters::Parameter& value);

private:
    struct PrivateTag {};

public:
    FCRequest(PrivateTag, std::shared_ptr<FCSession> session, std::optional<std::string> graphPath,
              const FCRequestParameters& parameters, std::string_view HTTPMethod);

private:
    // The older interface's fields, kept for compatibility.
    std::weak_ptr<FCRequestDelegate> delegate_;
    std::string url_;
    std::shared_ptr<FCURLConnection> connection_;
    fnd::Data responseText_;
    unsigned state_ = 0;
    std::optional<fnd::Error> error_;
    bool sessionDidExpire_ = false;

    std::optional<FCGraphObject> graphObject_;
    FCRequestParameters parameters_;
    std::shared_ptr<FCSession> session_;
    std::optional<std::string> graphPath_;
    std::optional<std::string> restMethod_;
    std::string HTTPMethod_ = "GET";
};
