#include "network/RoutingTable.h"

#include <optional>

namespace net {

namespace {

bool usable(const RoutingTable::Interface* interface) { return interface && interface->up && !interface->loopback; }

bool isMobileBroadband(const std::string& interfaceName) { return interfaceName.starts_with("wwan"); }

ReachabilityFlags reachableThrough(const std::string& interfaceName)
{
    return kReachabilityFlagsReachable | (isMobileBroadband(interfaceName) ? kReachabilityFlagsIsWWAN : 0);
}

// The interface of the first default route that leaves through a usable
// interface, IPv4 routes before IPv6 ones.
std::optional<std::string> defaultRouteInterface(const RoutingTable& table)
{
    for (int family : {AF_INET, AF_INET6})
        for (const auto& route : table.routes)
            if (route.prefixLength == 0 && route.destination.family == family &&
                usable(table.interfaceNamed(route.interfaceName)))
                return route.interfaceName;
    return std::nullopt;
}

bool isOwnAddress(const RoutingTable& table, const IPAddress& address)
{
    for (const auto& interface : table.interfaces)
        for (const auto& own : interface.addresses)
            if (own.address == address)
                return true;
    return false;
}

// The interface the most specific route to `address` leaves through, among
// the routes and the prefixes of up interfaces.
std::optional<std::string> routeInterface(const RoutingTable& table, const IPAddress& address)
{
    int bestLength = -1;
    std::optional<std::string> best;
    auto consider = [&](const IPAddress& network, int prefixLength, const std::string& interfaceName) {
        if (prefixLength <= bestLength || !address.isInPrefix(network, prefixLength))
            return;
        auto* interface = table.interfaceNamed(interfaceName);
        if (!interface || !interface->up)
            return;
        bestLength = prefixLength;
        best = interfaceName;
    };
    for (const auto& route : table.routes)
        consider(route.destination, route.prefixLength, route.interfaceName);
    for (const auto& interface : table.interfaces)
        for (const auto& own : interface.addresses)
            consider(own.address, own.prefixLength, interface.name);
    return best;
}

bool isLinkLocalNetwork(const IPAddress& address)
{
    static const auto linkLocal = *IPAddress::parse("169.254.0.0");
    return address == linkLocal;
}

}  // namespace

const RoutingTable::Interface* RoutingTable::interfaceNamed(const std::string& name) const
{
    for (const auto& interface : interfaces)
        if (interface.name == name)
            return &interface;
    return nullptr;
}

ReachabilityFlags reachabilityFlags(const RoutingTable& table, const ReachabilityTarget& target)
{
    const auto* address = std::get_if<IPAddress>(&target);
    if (address && address->isLoopback())
        return kReachabilityFlagsReachable | kReachabilityFlagsIsLocalAddress;
    if (!address || address->isUnspecified()) {
        auto interface = defaultRouteInterface(table);
        return interface ? reachableThrough(*interface) : 0;
    }
    if (isLinkLocalNetwork(*address)) {
        for (const auto& interface : table.interfaces)
            if (usable(&interface))
                return reachableThrough(interface.name);
        return 0;
    }
    auto interface = routeInterface(table, *address);
    if (!interface)
        return 0;
    return reachableThrough(*interface) | (isOwnAddress(table, *address) ? kReachabilityFlagsIsLocalAddress : 0);
}

}  // namespace net
