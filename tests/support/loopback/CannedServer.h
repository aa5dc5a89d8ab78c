#pragma once

#include "support/loopback/TestServers.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// responder.py on 127.0.0.1 in its "canned" mode, whose replies the test
// writes byte for byte by path, or in another of its modes that write down
// the requests they read ("silent": a server that reads and never answers).
class CannedServer {
public:
    explicit CannedServer(const std::string& mode = "canned");

    // "127.0.0.1:PORT", for a host setting.
    std::string host() const;
    // "http://NAME:PORT/path": `name` another name of the loopback address,
    // so that a client can be seen moving between hosts.
    std::string url(const std::string& path, const std::string& name = "127.0.0.1") const;
    // What a request for `path` (without its query) gets: `response`, the
    // status line, headers and body as sent.
    void reply(const std::string& path, const std::string& response) const;
    // Every request head the server read, in order, each ending in its
    // last header's "\r\n".
    std::vector<std::string> requests() const;

private:
    std::unique_ptr<PythonResponder> responder_;
};

}  // namespace testing_support
