#include "network/Resolver.h"

#include "network/NetworkErrors.h"

#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>

namespace net {

namespace {

class SystemResolver final : public Resolver {
public:
    fnd::Result<std::vector<SocketAddress>> resolve(const std::string& host, int port) override
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        std::string service = std::to_string(port);
        int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
        if (status != 0) {
            return fnd::Error::make(kCFNetworkErrorDomain, kCFErrorCannotFindHost,
                                    "cannot resolve " + host + ": " + gai_strerror(status));
        }
        std::vector<SocketAddress> addresses;
        for (addrinfo* entry = list; entry; entry = entry->ai_next) {
            SocketAddress address;
            std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
            address.length = entry->ai_addrlen;
            addresses.push_back(address);
        }
        freeaddrinfo(list);
        return addresses;
    }
};

}  // namespace

SocketAddress SocketAddress::ipv4(const std::string& dottedQuad, int port)
{
    SocketAddress address;
    auto* in = reinterpret_cast<sockaddr_in*>(&address.storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, dottedQuad.c_str(), &in->sin_addr);
    address.length = sizeof(sockaddr_in);
    return address;
}

std::string SocketAddress::numericHost() const
{
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, text, sizeof text);
    } else if (storage.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, text, sizeof text);
    }
    return text;
}

namespace {

std::mutex systemMutex;
std::shared_ptr<Resolver> systemOverride;

}  // namespace

std::shared_ptr<Resolver> Resolver::system()
{
    // Never destroyed: a connection made or let go on a worker while the
    // process exits still copies or releases it.
    static const auto* const resolver = new std::shared_ptr<Resolver>(std::make_shared<SystemResolver>());
    std::lock_guard lock(systemMutex);
    return systemOverride ? systemOverride : *resolver;
}

void Resolver::setSystemForTesting(std::shared_ptr<Resolver> resolver)
{
    std::lock_guard lock(systemMutex);
    systemOverride = std::move(resolver);
}

}  // namespace net
