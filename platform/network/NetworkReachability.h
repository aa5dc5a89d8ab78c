#pragma once

#include "network/ReachabilityFlags.h"
#include "network/RoutingTable.h"
#include "network/RoutingTableProvider.h"

#include "foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// One reachability target, a host name or an address, and what the machine's
// interfaces and routes say about the way to it. The table comes from the
// provider that was current when the target was made.
//
// Scheduled in a run loop's mode, the target watches the table for changes
// there; on each change it reads its flags again and, when they differ from
// the last it saw, calls its callback on that loop and mode.
//
// Reading flags and (un)scheduling are safe from any thread.
class NetworkReachability : public std::enable_shared_from_this<NetworkReachability> {
public:
    using Callback = std::function<void(NetworkReachability& target, ReachabilityFlags flags)>;

    // Null for an empty name.
    static std::shared_ptr<NetworkReachability> createWithName(std::string hostName);
    // Null unless the record is an IPv4 or IPv6 socket address.
    static std::shared_ptr<NetworkReachability> createWithAddress(const sockaddr* address, socklen_t length);
    static std::shared_ptr<NetworkReachability> createWithAddress(const IPAddress& address);

    ~NetworkReachability();
    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

    const ReachabilityTarget& target() const { return target_; }

    // The current flags; false (and `flags` untouched) when they cannot be read.
    bool getFlags(ReachabilityFlags& flags) const;

    // An empty callback stops the calls.
    void setCallback(Callback callback);

    // Watches for changes in `mode` of `loop`; false when changes cannot be
    // watched or the target is already scheduled there.
    bool scheduleWithRunLoop(fnd::RunLoop& loop, std::string_view mode);
    // False when the target was not scheduled there.
    bool unscheduleFromRunLoop(fnd::RunLoop& loop, std::string_view mode);

private:
    struct Schedule {
        std::weak_ptr<fnd::RunLoop> loop;
        fnd::RunLoop* loopIdentity;  // compared only, never dereferenced
        std::string mode;
        fnd::RunLoop::SourceId source;
        std::shared_ptr<RoutingTableWatch> watch;
    };

    NetworkReachability(ReachabilityTarget target);
    void tableChanged(RoutingTableWatch& watch);
    std::optional<ReachabilityFlags> readFlags() const;

    const ReachabilityTarget target_;
    const std::shared_ptr<RoutingTableProvider> provider_;

    mutable std::mutex mutex_;
    Callback callback_;
    std::optional<ReachabilityFlags> lastFlags_;
    std::vector<Schedule> schedules_;
};

}  // namespace net
