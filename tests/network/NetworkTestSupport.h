#pragma once

#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "network/HTTPReadStream.h"
#include "network/Resolver.h"
#include "support/loopback/TestServers.h"

#include <memory>
#include <optional>
#include <string>

namespace network_test {

// Maps every name to 127.0.0.1, the way a test's hosts file would.
class LoopbackResolver final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string&, int port) override
    {
        return std::vector<net::SocketAddress>{net::SocketAddress::ipv4("127.0.0.1", port)};
    }
};

// The servers every test of the suite shares, started on first use and
// stopped when the test program ends.
testing_support::NginxServer& nginx();

// `path` on that nginx's plain HTTP port, under a name the test resolver maps
// to the loopback.
std::string httpURL(const std::string& path);

fnd::URL url(const std::string& text);

// Names the test CA in the settings file (setting network_ca_file).
void trustTestCA();

// What one stream gave: its body, its response header and how it ended.
struct Outcome {
    std::string body;
    std::optional<net::HTTPMessage> header;
    std::optional<fnd::Error> error;
    bool ended = false;
    uint64_t bodyBytesWritten = 0;
    int status() const { return header ? header->statusCode() : 0; }
};

// A request to `url` with the test resolver, certificate checks on and the
// proxy turned off unless the test sets its own.
std::shared_ptr<net::HTTPReadStream> makeStream(const std::string& url, const std::string& method = "GET",
                                                std::string body = {},
                                                std::unique_ptr<fnd::InputStream> bodyStream = nullptr);

// Schedules on the current loop in the default mode, opens, reads the
// body as it comes and returns when the stream ends or fails.
Outcome run(const std::shared_ptr<net::HTTPReadStream>& stream, double timeoutSeconds = 20);

// Opens a stream and runs it; the body, header and end.
Outcome fetch(const std::string& url);

}  // namespace network_test
