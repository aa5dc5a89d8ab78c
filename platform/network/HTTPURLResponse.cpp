#include "network/HTTPURLResponse.h"

#include "foundation/StringUtils.h"

namespace net {

namespace {

std::string unquoted(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

}  // namespace

HTTPURLResponse::HTTPURLResponse(fnd::URL url, int statusCode, HTTPHeaderFields fields, int64_t expectedLength)
    : url_(std::move(url)), statusCode_(statusCode), fields_(std::move(fields)), expectedLength_(expectedLength)
{
    auto contentType = fields_.value("Content-Type");
    if (!contentType)
        return;
    std::string_view rest = *contentType;
    size_t semicolon = rest.find(';');
    std::string type = fnd::lowercaseString(fnd::trimSpacesAndTabs(rest.substr(0, semicolon)));
    if (!type.empty())
        mimeType_ = type;
    while (semicolon != std::string_view::npos) {
        rest = rest.substr(semicolon + 1);
        semicolon = rest.find(';');
        std::string_view parameter = rest.substr(0, semicolon);
        size_t equals = parameter.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (fnd::lowercaseString(fnd::trimSpacesAndTabs(parameter.substr(0, equals))) == "charset") {
            std::string charset = fnd::lowercaseString(unquoted(fnd::trimSpacesAndTabs(parameter.substr(equals + 1))));
            if (!charset.empty())
                textEncodingName_ = charset;
        }
    }
}

HTTPURLResponse HTTPURLResponse::fromHeader(const fnd::URL& url, const HTTPMessage& header, bool decoded)
{
    // The length is below 2^63: the Content-Length reader takes no more.
    const auto length = decoded ? std::nullopt : header.contentLength();
    return HTTPURLResponse(url, header.statusCode(), header.headerFields(),
                           length ? static_cast<int64_t>(*length) : -1);
}

}  // namespace net
