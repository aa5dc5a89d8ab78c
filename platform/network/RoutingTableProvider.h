#pragma once

#include "network/RoutingTable.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace net {

// A descriptor that turns readable when the routing table may have changed.
// Its owner watches it as a run-loop source and calls drain() on each event.
class RoutingTableWatch {
public:
    virtual ~RoutingTableWatch() = default;
    virtual int fd() const = 0;
    // Consumes what made the descriptor readable.
    virtual void drain() = 0;
};

// Where reachability reads the interfaces and routes from: the machine's own
// (the default), or a table that code sets (tests, and anything that must
// present a network state of its own).
class RoutingTableProvider {
public:
    virtual ~RoutingTableProvider() = default;
    // The current table; nothing when it cannot be read.
    virtual std::optional<RoutingTable> read() = 0;
    // A new watch of changes; null when changes cannot be watched.
    virtual std::unique_ptr<RoutingTableWatch> watch() = 0;

    // The machine's interfaces (getifaddrs) and routes (a netlink dump),
    // changes from a NETLINK_ROUTE socket.
    static std::shared_ptr<RoutingTableProvider> system();

    // The provider reachability objects made from now on use; the system's
    // unless a test has set another. Setting null restores the system's.
    static std::shared_ptr<RoutingTableProvider> current();
    static void setCurrent(std::shared_ptr<RoutingTableProvider> provider);
};

// A routing table set by code. Each setTable wakes every watch, as a change
// of the machine's table does.
class FixedRoutingTable final : public RoutingTableProvider {
public:
    explicit FixedRoutingTable(std::optional<RoutingTable> table = RoutingTable{});

    // Nothing: the flags cannot be read.
    void setTable(std::optional<RoutingTable> table);

    std::optional<RoutingTable> read() override;
    std::unique_ptr<RoutingTableWatch> watch() override;

private:
    class Watch;
    std::mutex mutex_;
    std::optional<RoutingTable> table_;
    std::vector<std::weak_ptr<int>> watchFds_;
};

}  // namespace net
