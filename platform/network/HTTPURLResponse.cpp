#include "network/HTTPURLResponse.h"

#include "foundation/StringUtils.h"

#include <charconv>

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
    int64_t length = -1;
    if (auto field = header.headerField("Content-Length"); field && !decoded) {
        std::string_view text = fnd::trimSpacesAndTabs(*field);
        int64_t parsed = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc() && end == text.data() + text.size() && parsed >= 0)
            length = parsed;
    }
    return HTTPURLResponse(url, header.statusCode(), header.headerFields(), length);
}

}  // namespace net
