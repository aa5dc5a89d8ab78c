#pragma once

#include "foundation/Error.h"

#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace net {

// One address a name resolved to, ready for connect().
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    static SocketAddress ipv4(const std::string& dottedQuad, int port);
    std::string numericHost() const;
};

// Turns a host name into addresses. Called on a worker thread, never on a
// run loop's thread, so it may block; tests inject one that maps their own
// names or that stalls.
class Resolver {
public:
    virtual ~Resolver() = default;
    virtual fnd::Result<std::vector<SocketAddress>> resolve(const std::string& host, int port) = 0;

    // getaddrinfo; numeric addresses are taken as they are. Every load that
    // is given no resolver of its own looks its names up here.
    static std::shared_ptr<Resolver> system();
    // Replaces what `system()` answers (null: getaddrinfo again), so that a
    // test sees every name lookup of the process, whichever client made it.
    static void setSystemForTesting(std::shared_ptr<Resolver> resolver);
};

}  // namespace net
