#pragma once

#include "network/Connection.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace net {

// What makes an idle socket fit a new request: the caller's connection id
// and where the socket leads (scheme, host, port and the proxy in between).
struct ConnectionKey {
    int64_t connectionID = 0;
    std::string scheme;
    std::string host;
    int port = 0;
    std::string proxy;

    bool operator==(const ConnectionKey&) const = default;
};

// Idle sockets kept for reuse, shared by every stream of the process. A
// socket enters only after a response was read to its end and the server did
// not ask to close; one stream at a time uses it (no pipelining). An idle
// socket has nothing to say: one that is readable when it is put back or
// taken (bytes past its last response, which would be read as the next
// request's response, or the server's close) is closed instead.
class ConnectionPool {
public:
    static constexpr double kIdleLifetimeSeconds = 60.0;
    static constexpr size_t kMaxIdle = 32;

    static ConnectionPool& shared();

    std::unique_ptr<Connection> take(const ConnectionKey& key);
    void putBack(const ConnectionKey& key, std::unique_ptr<Connection> connection);
    size_t idleCount() const;
    void closeAll();

private:
    struct Idle {
        ConnectionKey key;
        std::unique_ptr<Connection> connection;
        double since;
    };
    void dropExpiredLocked(double now);

    mutable std::mutex mutex_;
    std::vector<Idle> idle_;
};

}  // namespace net
