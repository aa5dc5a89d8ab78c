#pragma once

#include "network/RoutingTableProvider.h"

#include <memory>
#include <optional>

namespace share_test {

// Sets the machine's routing table for the online check while it lives:
// online (a wired default route), offline (loopback only) or unreadable.
class TestNetwork {
public:
    enum class State { Online, Offline, Unreadable };

    explicit TestNetwork(State state = State::Online) : provider_(std::make_shared<net::FixedRoutingTable>())
    {
        set(state);
        net::RoutingTableProvider::setCurrent(provider_);
    }
    ~TestNetwork() { net::RoutingTableProvider::setCurrent(nullptr); }

    void set(State state)
    {
        using net::IPAddress;
        using net::RoutingTable;
        const RoutingTable::Interface loopback{"lo", true, true, {{*IPAddress::parse("127.0.0.1"), 8}}};
        const RoutingTable::Interface ethernet{"eth0", true, false, {{*IPAddress::parse("192.0.2.10"), 24}}};
        switch (state) {
        case State::Online:
            provider_->setTable(RoutingTable{{loopback, ethernet}, {{*IPAddress::parse("0.0.0.0"), 0, "eth0"}}});
            break;
        case State::Offline: provider_->setTable(RoutingTable{{loopback}, {}}); break;
        case State::Unreadable: provider_->setTable(std::nullopt); break;
        }
    }

private:
    std::shared_ptr<net::FixedRoutingTable> provider_;
};

}  // namespace share_test
