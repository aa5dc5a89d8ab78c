#pragma once

#include "network/HTTPMessage.h"

#include "foundation/InputStream.h"
#include "foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// How a load may use cached responses. Kept as the caller set it; the
// platform has no URL cache, so every load goes to the network.
enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

// What to load and how: a URL, a method, header fields (names without regard
// to case), a body in memory or from a stream, an inactivity time-out,
// whether cookies go and come. A value: copies are independent, except that
// they share a body stream (which can be sent only once).
class URLRequest {
public:
    static constexpr double kDefaultTimeoutInterval = 60.0;

    URLRequest() = default;
    explicit URLRequest(fnd::URL url, URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
                        double timeoutInterval = kDefaultTimeoutInterval);

    const std::optional<fnd::URL>& url() const { return url_; }
    void setURL(std::optional<fnd::URL> url) { url_ = std::move(url); }
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }

    const HTTPHeaderFields& allHTTPHeaderFields() const { return fields_; }
    HTTPHeaderFields& allHTTPHeaderFields() { return fields_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const { return fields_.value(name); }
    // Replaces every field of that name; add joins a further value with a comma.
    void setValueForHTTPHeaderField(std::string value, std::string_view name) { fields_.set(name, std::move(value)); }
    void addValueForHTTPHeaderField(std::string value, std::string_view name);

    const std::vector<uint8_t>& HTTPBody() const { return body_; }
    // Setting one kind of body clears the other.
    void setHTTPBody(std::vector<uint8_t> body);
    const std::shared_ptr<fnd::InputStream>& HTTPBodyStream() const { return bodyStream_; }
    void setHTTPBodyStream(std::shared_ptr<fnd::InputStream> stream);

    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }
    bool HTTPShouldHandleCookies() const { return handlesCookies_; }
    void setHTTPShouldHandleCookies(bool handles) { handlesCookies_ = handles; }

private:
    std::optional<fnd::URL> url_;
    std::string method_ = "GET";
    HTTPHeaderFields fields_;
    std::vector<uint8_t> body_;
    std::shared_ptr<fnd::InputStream> bodyStream_;
    double timeoutInterval_ = kDefaultTimeoutInterval;
    URLRequestCachePolicy cachePolicy_ = URLRequestCachePolicy::UseProtocolCachePolicy;
    bool handlesCookies_ = true;
};

}  // namespace net
