#include "ShareManager/Network/Network.h"

#include "uikit/AlertView.h"

#include "network/NetworkReachability.h"

#include "foundation/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool Network::connectedToNetwork()
{
    sockaddr_in anyAddress{};
    anyAddress.sin_family = AF_INET;
    auto target =
        net::NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&anyAddress), sizeof anyAddress);
    net::ReachabilityFlags flags = 0;
    if (!target || !target->getFlags(flags))
        return connectedFromFlags(std::nullopt);
    return connectedFromFlags(flags);
}

bool Network::connectedFromFlags(std::optional<net::ReachabilityFlags> flags)
{
    return flags && (*flags & net::kReachabilityFlagsReachable) &&
        !(*flags & net::kReachabilityFlagsConnectionRequired);
}

void Network::showHaveNotConnectionToInternetAlert()
{
    ui::AlertView::create("Network is not available", "Please, try again later", {}, "OK")->show();
}

Network::Network() : Bufer(new uint8_t[kBuferSize]) {}

void Network::initialization(std::string domainName, std::string ip, int port)
{
    DOMAINNAME_ = std::move(domainName);
    IP_ = std::move(ip);
    PORT_ = port;
}

std::string Network::UseData(const std::string& request)
{
    const int socket = CreateSocket(DOMAINNAME_, PORT_);
    if (socket < 0)
        return kSocketError;
    SendData(socket, request);
    std::string reply = ReceiveData(socket);
    ::close(socket);
    return reply;
}

std::string Network::ReceiveData(int socket)
{
    size_t received = 0;
    while (received < kBuferSize) {
        const ssize_t n = ::recv(socket, Bufer.get() + received, kBuferSize - received, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received += size_t(n);
    }
    return std::string(reinterpret_cast<const char*>(Bufer.get()), received);
}

int CreateSocket(const std::string& host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fnd::log("Cannot create socket descriptor. Error code: " + std::to_string(errno));
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        fnd::log("cannot resolve the host name \"" + host + "\"");
        ::close(fd);
        return -1;
    }
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fnd::log("connect() failed");
        ::close(fd);
        return -1;
    }
    return fd;
}

void SendData(int socket, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}
