#include "support/loopback/SilentServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

SilentServer::SilentServer()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ADD_FAILURE() << "no silent loopback server: " << std::strerror(errno);
    port = ntohs(address.sin_port);
}

SilentServer::~SilentServer() { close(); }

bool SilentServer::called() const
{
    pollfd queue{.fd = fd_, .events = POLLIN, .revents = 0};
    return fd_ >= 0 && ::poll(&queue, 1, 0) == 1;
}

void SilentServer::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace testing_support
