#include "network/URLRequest.h"

namespace net {

URLRequest::URLRequest(fnd::URL url, URLRequestCachePolicy cachePolicy, double timeoutInterval)
    : url_(std::move(url)), timeoutInterval_(timeoutInterval), cachePolicy_(cachePolicy)
{
}

void URLRequest::addValueForHTTPHeaderField(std::string value, std::string_view name)
{
    // One field, its values joined by commas, as the platform keeps them.
    auto existing = fields_.value(name);
    fields_.set(name, existing ? *existing + "," + value : std::move(value));
}

void URLRequest::setHTTPBody(std::vector<uint8_t> body)
{
    body_ = std::move(body);
    bodyStream_.reset();
}

void URLRequest::setHTTPBodyStream(std::shared_ptr<fnd::InputStream> stream)
{
    bodyStream_ = std::move(stream);
    body_.clear();
}

}  // namespace net
