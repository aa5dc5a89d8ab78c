#include "facebook/requests/FCRequest.h"

#include "facebook/core/FCUtility.h"
#include "facebook/json/FCQJJsonWriter.h"

#include "foundation/Log.h"
#include "foundation/StringFormat.h"

FCRequest::FCRequest(PrivateTag, std::shared_ptr<FCSession> session, std::optional<std::string> graphPath,
                     const FCRequestParameters& parameters, std::string_view HTTPMethod)
    : parameters_{{std::string(kMigrationBundleKey), std::string(kMigrationBundle)}}, session_(std::move(session)),
      graphPath_(std::move(graphPath))
{
    for (const auto& [key, value] : parameters.entries())
        parameters_.set(key, value);
    setHTTPMethod(HTTPMethod);
}

std::shared_ptr<FCRequest> FCRequest::init()
{
    return std::make_shared<FCRequest>(PrivateTag{}, nullptr, std::nullopt, FCRequestParameters(), "");
}

std::shared_ptr<FCRequest> FCRequest::initWithSession(std::shared_ptr<FCSession> session, std::string_view graphPath)
{
    return initWithSession(std::move(session), graphPath, FCRequestParameters(), "");
}

std::shared_ptr<FCRequest> FCRequest::initWithSession(std::shared_ptr<FCSession> session, std::string_view graphPath,
                                                      const FCRequestParameters& parameters,
                                                      std::string_view HTTPMethod)
{
    return std::make_shared<FCRequest>(PrivateTag{}, std::move(session), std::string(graphPath), parameters,
                                       HTTPMethod);
}

std::shared_ptr<FCRequest> FCRequest::initForPostWithSession(std::shared_ptr<FCSession> session,
                                                             std::string_view graphPath, FCGraphObject graphObject)
{
    auto request = initWithSession(std::move(session), graphPath, FCRequestParameters(), "POST");
    request->setGraphObject(std::move(graphObject));
    return request;
}

std::shared_ptr<FCRequest> FCRequest::initWithSessionRestMethod(std::shared_ptr<FCSession> session,
                                                                std::string_view restMethod,
                                                                const FCRequestParameters& parameters,
                                                                std::string_view HTTPMethod)
{
    auto request = std::make_shared<FCRequest>(PrivateTag{}, std::move(session), std::nullopt, parameters, HTTPMethod);
    request->restMethod_ = std::string(restMethod);
    return request;
}

void FCRequest::setGraphObject(std::optional<FCGraphObject> object)
{
    graphObject_ = std::move(object);
    if (graphObject_)
        HTTPMethod_ = "POST";
}

std::string FCRequest::description() const
{
    std::string text = fnd::format("<%@: %p, session: %p", "FCRequest", static_cast<const void*>(this),
                                   static_cast<const void*>(session_.get()));
    if (graphPath_)
        text += fnd::format(", graphPath: %@", *graphPath_);
    if (graphObject_) {
        text += fnd::format(", graphObject: %@", graphObject_->value().description());
        if (std::optional<std::string> id = graphObject_->stringForKey("id"))
            text += fnd::format(" (id=%@)", *id);
    }
    if (restMethod_)
        text += fnd::format(", restMethod: %@", *restMethod_);
    text += fnd::format(", HTTPMethod: %@", HTTPMethod_);
    std::string parameters = "{";
    for (const auto& [key, value] : parameters_.entries()) {
        if (parameters.size() > 1)
            parameters += ", ";
        parameters +=
            key + " = " + (FCRequestParameters::isUpload(value) ? std::string("<attachment>") : parameterText(value));
    }
    return text + fnd::format(", parameters: %@>", parameters + "}");
}

std::string FCRequest::parameterText(const FCRequestParameters::Parameter& value)
{
    if (const std::string* text = std::get_if<std::string>(&value))
        return *text;
    if (const fnd::Value* number = std::get_if<fnd::Value>(&value)) {
        if (number->isBool())
            return number->boolValue() ? "1" : "0";
        return FCQJJsonWriter().stringWithFragment(*number).value_or(number->description());
    }
    if (const FCGraphObject* object = std::get_if<FCGraphObject>(&value)) {
        FCQJJsonWriter writer;
        std::optional<std::string> json = writer.stringWithFragment(object->value());
        if (!json)
            fnd::log("FCRequest: a graph object parameter has no JSON form and is sent empty: " +
                     writer.errorTrace().back().localizedDescription());
        return json.value_or(std::string());
    }
    return {};
}

std::string FCRequest::serializeURL(std::string_view baseURL, const FCRequestParameters& params,
                                    std::string_view httpMethod)
{
    std::string url(baseURL);
    url += baseURL.find('?') == std::string_view::npos ? '?' : '&';
    bool first = true;
    for (const auto& [key, value] : params.entries()) {
        if (FCRequestParameters::isUpload(value)) {
            if (httpMethod == "GET")
                fnd::log("can not use GET to upload a file");
            continue;
        }
        if (!first)
            url += '&';
        first = false;
        url += key;
        url += '=';
        url += FCUtility::stringByURLEncodingString(parameterText(value));
    }
    return url;
}
