#pragma once

#include "foundation/Error.h"
#include "foundation/URL.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

inline constexpr std::string_view kHTTPVersion1_0 = "HTTP/1.0";
inline constexpr std::string_view kHTTPVersion1_1 = "HTTP/1.1";

// Header fields in the order they were added. Names compare without regard
// to ASCII case. Repeated fields stay separate entries (Set-Cookie must: its
// values may hold commas).
class HTTPHeaderFields {
public:
    using Field = std::pair<std::string, std::string>;

    // The first field of that name.
    std::optional<std::string> value(std::string_view name) const;
    // Every value of that name, in order.
    std::vector<std::string> values(std::string_view name) const;
    bool contains(std::string_view name) const { return value(name).has_value(); }
    // Replaces every field of that name by one, kept at the first one's place.
    void set(std::string_view name, std::string value);
    void add(std::string name, std::string value);
    void remove(std::string_view name);
    // Continues the value of the last field (a folded header line).
    void appendToLastValue(std::string_view more) { fields_.back().second += more; }
    void clear() { fields_.clear(); }

    const std::vector<Field>& all() const { return fields_; }

private:
    std::vector<Field> fields_;
};

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b);

// An HTTP/1.x message: a request (method, URL, version, header fields, body)
// or a response being read (status line, status, version, header fields).
class HTTPMessage {
public:
    // A request; fails for a URL that is not http(s) or has no host, and for
    // a version other than 1.0 or 1.1.
    static fnd::Result<HTTPMessage> request(std::string method, const fnd::URL& url,
                                            std::string_view version = kHTTPVersion1_1);
    // An empty response, filled in by the stream that reads it.
    static HTTPMessage response();

    bool isRequest() const { return isRequest_; }
    const std::string& method() const { return method_; }
    void setMethod(std::string method) { method_ = std::move(method); }
    const fnd::URL& url() const { return url_; }
    void setURL(fnd::URL url) { url_ = std::move(url); }
    const std::string& version() const { return version_; }

    HTTPHeaderFields& headerFields() { return fields_; }
    const HTTPHeaderFields& headerFields() const { return fields_; }
    std::optional<std::string> headerField(std::string_view name) const { return fields_.value(name); }
    void setHeaderField(std::string_view name, std::string value) { fields_.set(name, std::move(value)); }
    // The length the Content-Length fields give, read as the response
    // parser reads them (`5, 5` is 5): nothing without one, or when they do
    // not give one number. A parsed response with Transfer-Encoding has
    // none, the parser having removed them.
    std::optional<uint64_t> contentLength() const;

    const std::vector<uint8_t>& body() const { return body_; }
    void setBody(std::vector<uint8_t> body) { body_ = std::move(body); }

    // Response side.
    int statusCode() const { return statusCode_; }
    const std::string& statusLine() const { return statusLine_; }
    // True once the whole header (status line to the empty line) has arrived.
    bool isHeaderComplete() const { return headerComplete_; }

    // Filled in by the response parser.
    void setStatus(std::string version, int code, std::string line);
    void setHeaderComplete(bool complete) { headerComplete_ = complete; }

private:
    bool isRequest_ = false;
    std::string method_;
    fnd::URL url_;
    std::string version_{kHTTPVersion1_1};
    HTTPHeaderFields fields_;
    std::vector<uint8_t> body_;
    int statusCode_ = 0;
    std::string statusLine_;
    bool headerComplete_ = false;
};

}  // namespace net
