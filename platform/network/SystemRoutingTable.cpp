// The machine's own interfaces and routes: getifaddrs for the interfaces and
// their addresses, a netlink route dump for the routes, and a NETLINK_ROUTE
// socket subscribed to link, address and route changes for the watch.

#include "network/RoutingTableProvider.h"

#include "foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

// getifaddrs gives records whose length is that of their family.
std::optional<IPAddress> addressOf(const sockaddr* address)
{
    if (!address)
        return std::nullopt;
    return IPAddress::fromSockaddr(address,
                                   address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
}

int prefixLengthOf(const sockaddr* netmask)
{
    auto mask = addressOf(netmask);
    if (!mask)
        return 0;
    int bits = 0;
    for (size_t i = 0; i < mask->byteCount(); ++i)
        bits += __builtin_popcount(mask->bytes[i]);
    return bits;
}

std::optional<std::vector<RoutingTable::Interface>> readInterfaces()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        fnd::log(std::string("reachability: cannot list the network interfaces: ") + std::strerror(errno));
        return std::nullopt;
    }
    std::vector<RoutingTable::Interface> interfaces;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        RoutingTable::Interface* interface = nullptr;
        for (auto& known : interfaces)
            if (known.name == entry->ifa_name)
                interface = &known;
        if (!interface) {
            interface = &interfaces.emplace_back();
            interface->name = entry->ifa_name;
            interface->up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
            interface->loopback = entry->ifa_flags & IFF_LOOPBACK;
        }
        if (auto address = addressOf(entry->ifa_addr))
            interface->addresses.push_back({*address, prefixLengthOf(entry->ifa_netmask)});
    }
    freeifaddrs(list);
    return interfaces;
}

class NetlinkSocket {
public:
    explicit NetlinkSocket(unsigned groups, bool nonBlocking)
    {
        fd_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), NETLINK_ROUTE);
        if (fd_ < 0)
            return;
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = groups;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~NetlinkSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// The routes of one message of a route dump: unicast routes of every table
// but the local one, with their destination and outgoing interface.
void addRoute(const nlmsghdr* message, std::vector<RoutingTable::Route>& routes)
{
    auto* info = static_cast<const rtmsg*>(NLMSG_DATA(message));
    if (info->rtm_type != RTN_UNICAST || info->rtm_table == RT_TABLE_LOCAL)
        return;
    RoutingTable::Route route;
    route.destination.family = info->rtm_family;
    route.prefixLength = info->rtm_dst_len;
    int interfaceIndex = 0;
    int length = static_cast<int>(RTM_PAYLOAD(message));
    for (auto* attribute = RTM_RTA(info); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        auto payload = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == RTA_DST && payload == route.destination.byteCount())
            std::memcpy(route.destination.bytes.data(), RTA_DATA(attribute), payload);
        else if (attribute->rta_type == RTA_OIF && payload == sizeof(int))
            std::memcpy(&interfaceIndex, RTA_DATA(attribute), sizeof(int));
        else if (attribute->rta_type == RTA_MULTIPATH && interfaceIndex == 0 && payload >= sizeof(rtnexthop))
            interfaceIndex = static_cast<const rtnexthop*>(RTA_DATA(attribute))->rtnh_ifindex;
    }
    char name[IF_NAMESIZE] = {};
    if (interfaceIndex > 0 && if_indextoname(static_cast<unsigned>(interfaceIndex), name)) {
        route.interfaceName = name;
        routes.push_back(std::move(route));
    }
}

std::optional<std::vector<RoutingTable::Route>> readRoutes()
{
    NetlinkSocket socket(0, false);
    if (socket.fd() < 0) {
        fnd::log(std::string("reachability: cannot open a netlink socket: ") + std::strerror(errno));
        return std::nullopt;
    }
    struct {
        nlmsghdr header;
        rtmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtm_family = AF_UNSPEC;  // IPv4 and IPv6 alike
    if (send(socket.fd(), &request, request.header.nlmsg_len, 0) < 0) {
        fnd::log(std::string("reachability: cannot ask for the routes: ") + std::strerror(errno));
        return std::nullopt;
    }
    std::vector<RoutingTable::Route> routes;
    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        ssize_t received = recv(socket.fd(), buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0) {
            fnd::log(std::string("reachability: the route dump ended early: ") + std::strerror(errno));
            return std::nullopt;
        }
        auto remaining = static_cast<unsigned>(received);
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, remaining);
             message = NLMSG_NEXT(message, remaining)) {
            if (message->nlmsg_type == NLMSG_DONE)
                return routes;
            if (message->nlmsg_type == NLMSG_ERROR) {
                fnd::log("reachability: the kernel refused the route dump");
                return std::nullopt;
            }
            if (message->nlmsg_type == RTM_NEWROUTE)
                addRoute(message, routes);
        }
    }
}

class NetlinkWatch final : public RoutingTableWatch {
public:
    NetlinkWatch()
        : socket_(RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE, true)
    {
    }
    bool valid() const { return socket_.fd() >= 0; }
    int fd() const override { return socket_.fd(); }
    void drain() override
    {
        // The messages only say that something changed; the table is read
        // again whole. An overrun (ENOBUFS) means the same.
        char buffer[8192];
        for (;;) {
            ssize_t received = recv(socket_.fd(), buffer, sizeof buffer, 0);
            if (received > 0 || (received < 0 && (errno == EINTR || errno == ENOBUFS)))
                continue;
            return;
        }
    }

private:
    NetlinkSocket socket_;
};

class SystemRoutingTable final : public RoutingTableProvider {
public:
    std::optional<RoutingTable> read() override
    {
        auto interfaces = readInterfaces();
        auto routes = readRoutes();
        if (!interfaces || !routes)
            return std::nullopt;
        return RoutingTable{std::move(*interfaces), std::move(*routes)};
    }

    std::unique_ptr<RoutingTableWatch> watch() override
    {
        auto watch = std::make_unique<NetlinkWatch>();
        if (!watch->valid()) {
            fnd::log(std::string("reachability: cannot watch the routes: ") + std::strerror(errno));
            return nullptr;
        }
        return watch;
    }
};

}  // namespace

std::shared_ptr<RoutingTableProvider> RoutingTableProvider::system()
{
    static const auto provider = std::make_shared<SystemRoutingTable>();
    return provider;
}

}  // namespace net
