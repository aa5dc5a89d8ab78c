#pragma once

#include "network/IPAddress.h"
#include "network/ReachabilityFlags.h"

#include <string>
#include <variant>
#include <vector>

namespace net {

// The machine's network interfaces and routes, as far as reachability needs
// them: which interfaces are up, the addresses they carry, and which
// destinations the routes send through which interface.
struct RoutingTable {
    struct InterfaceAddress {
        IPAddress address;
        int prefixLength = 0;
    };
    struct Interface {
        std::string name;
        bool up = false;  // administratively up and running
        bool loopback = false;
        std::vector<InterfaceAddress> addresses;
    };
    struct Route {
        IPAddress destination;
        int prefixLength = 0;  // 0: a default route
        std::string interfaceName;
    };

    std::vector<Interface> interfaces;
    std::vector<Route> routes;

    const Interface* interfaceNamed(const std::string& name) const;
};

// What a reachability object points at: a host name (never looked up when
// reading flags) or an address.
using ReachabilityTarget = std::variant<std::string, IPAddress>;

// The flags of `target` over `table`:
// - a loopback address: Reachable | IsLocalAddress;
// - a host name, 0.0.0.0 or ::: Reachable when a default route (IPv4 or IPv6)
//   leaves through an up, non-loopback interface;
// - 169.254.0.0 (the link-local network): Reachable when an up, non-loopback
//   interface exists;
// - any other address: Reachable when the most specific route to it (an
//   interface's own prefix counts as one) leaves through an up interface,
//   plus IsLocalAddress when it is one of the machine's own addresses.
// IsWWAN is added when the interface used is a mobile-broadband one
// ("wwan*"). Transient, connection required, on traffic, on demand,
// intervention and IsDirect are never set on this platform.
ReachabilityFlags reachabilityFlags(const RoutingTable& table, const ReachabilityTarget& target);

}  // namespace net
