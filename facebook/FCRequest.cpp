#include "facebook/FCRequest.h"

#include "facebook/FCQJJsonWriter.h"
#include "facebook/FCUtility.h"

#include "foundation/Log.h"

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
