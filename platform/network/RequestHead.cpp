#include "network/RequestHead.h"

namespace net {

std::string hostField(const fnd::URL& url)
{
    std::string host = url.hostForAuthority();
    if (url.port() &&
        !((url.scheme() == "http" && *url.port() == 80) || (url.scheme() == "https" && *url.port() == 443))) {
        host += ":" + std::to_string(*url.port());
    }
    return host;
}

std::string requestHead(const HTTPMessage& request, const std::string& target, BodyFraming framing, uint64_t bodyLength,
                        std::string_view omitField)
{
    std::string head = request.method() + " " + target + " " + request.version() + "\r\n";
    const auto& fields = request.headerFields();
    if (!fields.contains("Host"))
        head += "Host: " + hostField(request.url()) + "\r\n";
    for (const auto& [name, value] : fields.all()) {
        if (!omitField.empty() && equalsIgnoringASCIICase(name, omitField))
            continue;
        if (equalsIgnoringASCIICase(name, "Content-Length") || equalsIgnoringASCIICase(name, "Transfer-Encoding")) {
            continue;  // the framing below is the one that matches what is sent
        }
        // A line break inside a value would start a field of the value's
        // choosing (header injection); it is sent as a space instead.
        std::string safe = value;
        for (char& c : safe) {
            if (c == '\r' || c == '\n')
                c = ' ';
        }
        head += name + ": " + safe + "\r\n";
    }
    if (framing == BodyFraming::Length)
        head += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    if (framing == BodyFraming::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "\r\n";
    return head;
}

}  // namespace net
