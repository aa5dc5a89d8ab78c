#pragma once

#include "network/HTTPMessage.h"

#include "foundation/URL.h"

#include <cstdint>
#include <optional>
#include <string>

namespace net {

// The answer to one request, without its body: where it came from, its
// status and header fields, and what the header says of the body.
class HTTPURLResponse {
public:
    // `expectedLength` −1 when the length is not known (no Content-Length,
    // or a body that is decoded on the way).
    HTTPURLResponse(fnd::URL url, int statusCode, HTTPHeaderFields fields, int64_t expectedLength);
    // From a response header: its `contentLength()`, unless `decoded`.
    static HTTPURLResponse fromHeader(const fnd::URL& url, const HTTPMessage& header, bool decoded);

    const fnd::URL& URL() const { return url_; }
    int statusCode() const { return statusCode_; }
    const HTTPHeaderFields& allHeaderFields() const { return fields_; }
    int64_t expectedContentLength() const { return expectedLength_; }
    // From Content-Type: "text/html; charset=UTF-8" gives "text/html" and
    // "utf-8" (both lower-cased); nothing when absent.
    const std::optional<std::string>& MIMEType() const { return mimeType_; }
    const std::optional<std::string>& textEncodingName() const { return textEncodingName_; }

private:
    fnd::URL url_;
    int statusCode_;
    HTTPHeaderFields fields_;
    int64_t expectedLength_;
    std::optional<std::string> mimeType_;
    std::optional<std::string> textEncodingName_;
};

}  // namespace net
