#include "network/HTTPMessage.h"

#include "network/HTTPGrammar.h"
#include "network/NetworkErrors.h"

#include "foundation/StringUtils.h"

#include <algorithm>

namespace net {

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const
{
    for (const auto& [key, value] : fields_) {
        if (equalsIgnoringASCIICase(key, name))
            return value;
    }
    return std::nullopt;
}

std::vector<std::string> HTTPHeaderFields::values(std::string_view name) const
{
    std::vector<std::string> found;
    for (const auto& [key, value] : fields_) {
        if (equalsIgnoringASCIICase(key, name))
            found.push_back(value);
    }
    return found;
}

void HTTPHeaderFields::set(std::string_view name, std::string value)
{
    auto first = std::find_if(fields_.begin(), fields_.end(),
                              [&](const Field& f) { return equalsIgnoringASCIICase(f.first, name); });
    if (first == fields_.end()) {
        fields_.emplace_back(std::string(name), std::move(value));
        return;
    }
    first->second = std::move(value);
    fields_.erase(std::remove_if(first + 1, fields_.end(),
                                 [&](const Field& f) { return equalsIgnoringASCIICase(f.first, name); }),
                  fields_.end());
}

void HTTPHeaderFields::add(std::string name, std::string value)
{
    fields_.emplace_back(std::move(name), std::move(value));
}

void HTTPHeaderFields::remove(std::string_view name)
{
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [&](const Field& f) { return equalsIgnoringASCIICase(f.first, name); }),
                  fields_.end());
}

fnd::Result<HTTPMessage> HTTPMessage::request(std::string method, const fnd::URL& url, std::string_view version)
{
    if (url.scheme() != "http" && url.scheme() != "https") {
        return fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedURL,
                                "not an http or https URL: " + url.absoluteString());
    }
    if (url.host().empty()) {
        return fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedURL,
                                "URL without a host: " + url.absoluteString());
    }
    if (version != kHTTPVersion1_0 && version != kHTTPVersion1_1) {
        return fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedURL,
                                "unsupported HTTP version " + std::string(version));
    }
    if (method.empty() || method.find_first_of(" \r\n") != std::string::npos) {
        return fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedURL, "bad request method");
    }
    HTTPMessage message;
    message.isRequest_ = true;
    message.method_ = std::move(method);
    message.url_ = url;
    message.version_ = std::string(version);
    return message;
}

HTTPMessage HTTPMessage::response() { return HTTPMessage{}; }

std::optional<uint64_t> HTTPMessage::contentLength() const
{
    return readContentLength(fields_.values("Content-Length")).length;
}

void HTTPMessage::setStatus(std::string version, int code, std::string line)
{
    version_ = std::move(version);
    statusCode_ = code;
    statusLine_ = std::move(line);
}

}  // namespace net
