#include "network/Connection.h"

#include "network/NetworkErrors.h"
#include "network/TLSSession.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

fnd::Result<std::unique_ptr<Connection>> Connection::connect(const SocketAddress& address)
{
    int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return socketError(errno, "cannot create a socket");
    std::unique_ptr<Connection> connection(new Connection(fd));
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int status;
    do {
        status = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
    } while (status < 0 && errno == EINTR);
    if (status < 0 && errno != EINPROGRESS) {
        return socketError(errno, "cannot connect to " + address.numericHost());
    }
    return connection;
}

Connection::Connection(int fd) : fd_(fd) {}

Connection::~Connection()
{
    tls_.reset();
    ::close(fd_);
}

fnd::Result<void> Connection::finishConnect()
{
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        error = errno;
    if (error != 0)
        return socketError(error, "cannot connect");
    return {};
}

void Connection::startTLS(std::unique_ptr<TLSSession> session) { tls_ = std::move(session); }

IOResult Connection::handshake() { return tls_ ? tls_->handshake() : IOResult::done(0); }

IOResult Connection::read(uint8_t* buffer, size_t size)
{
    if (tls_)
        return tls_->read(buffer, size);
    for (;;) {
        ssize_t count = ::recv(fd_, buffer, size, 0);
        if (count > 0)
            return IOResult::done(static_cast<size_t>(count));
        if (count == 0)
            return {IOResult::Closed, 0, std::nullopt};
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return {IOResult::WantRead, 0, std::nullopt};
        return IOResult::failed(socketError(errno, "cannot read from the connection"));
    }
}

IOResult Connection::write(const uint8_t* data, size_t size)
{
    if (tls_)
        return tls_->write(data, size);
    for (;;) {
        ssize_t count = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (count >= 0)
            return IOResult::done(static_cast<size_t>(count));
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return {IOResult::WantWrite, 0, std::nullopt};
        return IOResult::failed(socketError(errno, "cannot write to the connection"));
    }
}

bool Connection::hasBufferedInput() const { return tls_ && tls_->hasBufferedInput(); }

bool Connection::isReadable() const
{
    if (hasBufferedInput())
        return true;
    pollfd poller{fd_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&poller, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready != 0;  // a failed poll too: such a socket is no use either
}

}  // namespace net
