#pragma once

#include "foundation/Error.h"
#include "network/Resolver.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace net {

class TLSSession;

// The outcome of one non-blocking read, write or handshake step.
struct IOResult {
    enum Status { Done, WantRead, WantWrite, Closed, Failed };
    Status status = Done;
    size_t count = 0;
    std::optional<fnd::Error> error;

    static IOResult done(size_t count) { return {Done, count, std::nullopt}; }
    static IOResult failed(fnd::Error error) { return {Failed, 0, std::move(error)}; }
};

// One non-blocking TCP socket, plain or wrapped in TLS once the handshake
// has been started. Owns the descriptor; sends never raise SIGPIPE.
class Connection {
public:
    // Starts a non-blocking connect; finishConnect() tells when it is done.
    static fnd::Result<std::unique_ptr<Connection>> connect(const SocketAddress& address);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return fd_; }
    // After the socket became writable: the connect's outcome.
    fnd::Result<void> finishConnect();

    // Wraps the socket in TLS; handshake() then runs until Done.
    void startTLS(std::unique_ptr<TLSSession> session);
    IOResult handshake();
    bool isTLS() const { return tls_ != nullptr; }

    IOResult read(uint8_t* buffer, size_t size);
    IOResult write(const uint8_t* data, size_t size);
    // Bytes already decrypted and waiting, which poll() cannot see.
    bool hasBufferedInput() const;
    // Whether a read would not wait: bytes are there (in the socket or
    // decrypted), the peer closed, or the socket failed.
    bool isReadable() const;

private:
    explicit Connection(int fd);

    int fd_;
    std::unique_ptr<TLSSession> tls_;
};

}  // namespace net
