// Building the HTTP request of a connection: one request's own address, or a
// batch POST to the Graph root with one entry per request.

#include "facebook/core/FCErrorDomain.h"
#include "facebook/core/FCHostSettings.h"
#include "facebook/core/FCUtility.h"
#include "facebook/json/FCQJJSON.h"
#include "facebook/requests/FCRequestBody.h"
#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/FCSession.h"

#include "foundation/StringFormat.h"
#include "foundation/StringUtils.h"

#include <functional>

namespace {

constexpr const char* kNoRequestsReason =
    "FCRequestConnection: Must have at least one request or urlRequest not specified.";
constexpr const char* kNoBatchAppIDReason =
    "FCRequestConnection: At least one request in a batch must have an open FCSession, or a default app ID must be "
    "specified.";
constexpr std::string_view kAccessTokenKey = "access_token";

using PropertyAction = std::function<void(const std::string& key, const std::string& text)>;

// Whether the path names an action of the application's own ("me/ns:cook"):
// its "image" then goes by value, property by property, for the service
// to fetch; elsewhere an image is only its address.
bool passesImageByValue(std::string_view path)
{
    if (!fnd::hasPrefix(path, "me/") && !fnd::hasPrefix(path, "/me/"))
        return false;
    const size_t colon = path.find(':');
    return colon != std::string_view::npos && colon >= 4 && colon < path.find('?');
}

void processGraphObjectProperty(const std::string& key, const FCGraphValue& value, const PropertyAction& action,
                                bool passByValue);

void processGraphObjectProperties(const std::string& prefix, const FCGraphObject& object, const PropertyAction& action,
                                  bool passByValue)
{
    for (const std::string& subkey : object.keyEnumerator())
        processGraphObjectProperty(fnd::format("%@[%@]", prefix, subkey), object.objectForKey(subkey), action,
                                   passByValue);
}

void processGraphObjectProperty(const std::string& key, const FCGraphValue& value, const PropertyAction& action,
                                bool passByValue)
{
    if (const FCGraphObject* object = value.graphObject()) {
        if (passByValue) {
            processGraphObjectProperties(key, *object, action, passByValue);
            return;
        }
        // By reference: its id, else its address.
        const FCGraphValue id = object->objectForKey("id");
        const fnd::Value* plainId = id.plainValue();
        if (plainId && (plainId->isString() || plainId->isNumber())) {
            action(key, plainId->isString() ? plainId->string() : FCRequest::parameterText(*plainId));
            return;
        }
        if (std::optional<std::string> url = object->stringForKey("url"))
            action(key, *url);
        return;
    }
    if (const FCGraphObjectArray* array = value.graphObjectArray()) {
        const std::vector<FCGraphValue> elements = array->objectEnumerator();
        for (size_t index = 0; index < elements.size(); ++index)
            processGraphObjectProperty(fnd::format("%@[%d]", key, index), elements[index], action, passByValue);
        return;
    }
    const fnd::Value* plain = value.plainValue();
    if (plain && plain->isString())
        action(key, plain->string());
    else if (plain && plain->isNumber())
        action(key, FCRequest::parameterText(*plain));
}

void processGraphObject(const FCGraphObject& object, std::string_view path, const PropertyAction& action)
{
    const bool imageByValue = passesImageByValue(path);
    for (const std::string& key : object.keyEnumerator())
        processGraphObjectProperty(key, object.objectForKey(key), action, imageByValue && key == "image");
}

}  // namespace

std::string FCRequestConnection::userAgent()
{
    static const std::string agent = fnd::format("%@.%@", "FCiOSSDK", "3.1.1");
    return agent;
}

std::string FCRequestConnection::batchAppID() const
{
    for (const FCRequestMetadata& metadata : requests_) {
        if (metadata.request->session() && !metadata.request->session()->appID().empty())
            return metadata.request->session()->appID();
    }
    return FCSession::defaultAppID();
}

std::string FCRequestConnection::urlStringForSingleRequest(FCRequest& request, bool forBatch) const
{
    FCRequestParameters& parameters = request.parameters();
    parameters.set("format", std::string("json"));
    parameters.set("sdk", std::string("ios"));
    if (const auto& session = request.session(); session && !session->accessToken().empty())
        parameters.set(kAccessTokenKey, session->accessToken());
    // A token given as a parameter (another user's, in a reauthorisation
    // check) is hidden as well as the session's.
    if (const auto* token = parameters.find(kAccessTokenKey))
        FCLogger::registerTokenToOmitFromLog(FCRequest::parameterText(*token));

    std::string base;
    if (request.restMethod())
        base = forBatch ? "method/" + *request.restMethod()
                        : FCHostSettings::httpsURL(FCHostSettings::restHost(), "/method/" + *request.restMethod());
    else
        base = forBatch ? request.graphPath().value_or("")
                        : FCHostSettings::httpsURL(FCHostSettings::graphHost(), "/" + request.graphPath().value_or(""));

    // A POST's token goes as a form field only: an address ends up in the
    // logs of every server and proxy on the way.
    if (!forBatch && fnd::uppercaseString(request.HTTPMethod()) == "POST" && parameters.find(kAccessTokenKey)) {
        FCRequestParameters withoutToken = parameters;
        withoutToken.remove(kAccessTokenKey);
        return FCRequest::serializeURL(base, withoutToken, request.HTTPMethod());
    }
    return FCRequest::serializeURL(base, parameters, request.HTTPMethod());
}

fnd::Value FCRequestConnection::batchEntry(const FCRequestMetadata& metadata, Attachments& attachments) const
{
    FCRequest& request = *metadata.request;
    fnd::Value entry = fnd::Value::dictionary();
    if (metadata.batchEntryName)
        entry.set("name", *metadata.batchEntryName);
    entry.set("relative_url", urlStringForSingleRequest(request, true));
    entry.set("method", request.HTTPMethod());

    std::string attachedFiles;
    for (const auto& [key, value] : request.parameters().entries()) {
        if (!FCRequestParameters::isUpload(value))
            continue;
        const std::string name = fnd::format("%@%d", "file", attachments.size());
        attachments.emplace_back(name, value);
        attachedFiles += (attachedFiles.empty() ? "" : ",") + name;
    }
    if (!attachedFiles.empty())
        entry.set("attached_files", attachedFiles);

    if (request.graphObject()) {
        std::string body;
        processGraphObject(*request.graphObject(), request.graphPath().value_or(""),
                           [&](const std::string& key, const std::string& text) {
                               body += fnd::format("%@%@=%@", body.empty() ? "" : "&", key,
                                                   FCUtility::stringByURLEncodingString(text));
                           });
        entry.set("body", body);
    }
    return entry;
}

fnd::Result<net::URLRequest> FCRequestConnection::urlRequest()
{
    if (internalUrlRequest_) {
        internalUrlRequest_->setValueForHTTPHeaderField(userAgent(), "User-Agent");
        logRequest(*internalUrlRequest_, 0, nullptr, nullptr);
        return *internalUrlRequest_;
    }
    return requestWithBatch(timeout_);
}

fnd::Result<net::URLRequest> FCRequestConnection::requestWithBatch(double timeout)
{
    FCRequestBody body;
    FCLogger bodyLogger(logger_.loggingBehavior());
    FCLogger attachmentLogger(logger_.loggingBehavior());
    if (requests_.empty())
        return fnd::Error::make(std::string(FacebookSDKDomain), FCErrorRequestNotBuilt, kNoRequestsReason);

    net::URLRequest request;
    request.setCachePolicy(net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request.setTimeoutInterval(timeout);
    if (requests_.size() == 1) {
        FCRequest& only = *requests_.front().request;
        const std::string address = urlStringForSingleRequest(only, false);
        request.setURL(fnd::URL::parse(address));
        request.setHTTPMethod(fnd::uppercaseString(only.HTTPMethod()));
        if (request.HTTPMethod() == "POST") {
            for (const auto& [key, value] : only.parameters().entries()) {
                if (!FCRequestParameters::isUpload(value))
                    body.appendWithKey(key, value, bodyLogger);
            }
            for (const auto& [key, value] : only.parameters().entries()) {
                if (FCRequestParameters::isUpload(value))
                    body.appendWithKey(key, value, attachmentLogger);
            }
        }
        if (only.graphObject()) {
            const std::optional<fnd::URL> url = request.url();
            processGraphObject(
                *only.graphObject(), url ? url->path() : std::string(),
                [&](const std::string& key, const std::string& text) { body.appendFormField(key, text, bodyLogger); });
        }
    } else {
        const std::string appID = batchAppID();
        if (appID.empty())
            return fnd::Error::make(std::string(FacebookSDKDomain), FCErrorRequestNotBuilt, kNoBatchAppIDReason);
        body.appendFormField("batch_app_id", appID, bodyLogger);
        Attachments attachments;
        fnd::Value entries = fnd::Value::array();
        for (const FCRequestMetadata& metadata : requests_)
            entries.append(batchEntry(metadata, attachments));
        body.appendFormField("batch", FCQJJSON().stringWithObject(entries).value_or("[]"), bodyLogger);
        for (const auto& [name, value] : attachments)
            body.appendWithKey(name, value, attachmentLogger);
        request.setURL(fnd::URL::parse(FCHostSettings::httpsURL(FCHostSettings::graphHost(), "/")));
        request.setHTTPMethod("POST");
    }
    const size_t length = body.data().size();
    request.setHTTPBody(body.data());
    request.setValueForHTTPHeaderField(userAgent(), "User-Agent");
    request.setValueForHTTPHeaderField(FCRequestBody::mimeContentType(), "Content-Type");
    logRequest(request, length, &bodyLogger, &attachmentLogger);
    return request;
}

void FCRequestConnection::logRequest(const net::URLRequest& request, size_t bodyLength, const FCLogger* bodyLogger,
                                     const FCLogger* attachmentLogger)
{
    if (!logger_.isActive())
        return;
    logger_.appendFormat("Request <#%d>:\n", logger_.loggerSerialNumber());
    logger_.appendKey("URL", request.url() ? request.url()->absoluteString() : std::string());
    logger_.appendKey("Method", request.HTTPMethod());
    logger_.appendKey("UserAgent", request.valueForHTTPHeaderField("User-Agent").value_or(""));
    logger_.appendKey("MIME", request.valueForHTTPHeaderField("Content-Type").value_or(""));
    if (bodyLength != 0)
        logger_.appendKey("Body Size", fnd::format("%d kB", bodyLength / 1024));
    if (bodyLogger)
        logger_.appendKey("Body (w/o attachments)", bodyLogger->contents());
    if (attachmentLogger)
        logger_.appendKey("Attachments", attachmentLogger->contents());
    logger_.appendString("\n");
    logger_.emitToNSLog();
}
