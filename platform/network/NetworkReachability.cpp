#include "network/NetworkReachability.h"

#include <algorithm>

namespace net {

std::shared_ptr<NetworkReachability> NetworkReachability::createWithName(std::string hostName)
{
    if (hostName.empty())
        return nullptr;
    return std::shared_ptr<NetworkReachability>(new NetworkReachability(std::move(hostName)));
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(const sockaddr* address, socklen_t length)
{
    auto ip = IPAddress::fromSockaddr(address, length);
    return ip ? createWithAddress(*ip) : nullptr;
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(const IPAddress& address)
{
    return std::shared_ptr<NetworkReachability>(new NetworkReachability(address));
}

NetworkReachability::NetworkReachability(ReachabilityTarget target)
    : target_(std::move(target)), provider_(RoutingTableProvider::current())
{
}

NetworkReachability::~NetworkReachability()
{
    for (auto& schedule : schedules_)
        if (auto loop = schedule.loop.lock())
            loop->removeSource(schedule.source);
}

std::optional<ReachabilityFlags> NetworkReachability::readFlags() const
{
    auto table = provider_->read();
    if (!table)
        return std::nullopt;
    return reachabilityFlags(*table, target_);
}

bool NetworkReachability::getFlags(ReachabilityFlags& flags) const
{
    auto current = readFlags();
    if (!current)
        return false;
    flags = *current;
    return true;
}

void NetworkReachability::setCallback(Callback callback)
{
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

bool NetworkReachability::scheduleWithRunLoop(fnd::RunLoop& loop, std::string_view mode)
{
    std::lock_guard lock(mutex_);
    for (const auto& schedule : schedules_)
        if (schedule.loopIdentity == &loop && schedule.mode == mode)
            return false;
    std::shared_ptr<RoutingTableWatch> watch = provider_->watch();
    if (!watch)
        return false;
    if (schedules_.empty())
        lastFlags_ = readFlags();
    // The source holds the target and the watch weakly: a target its owner
    // dropped is gone (its destructor removes the source), and a watch
    // unscheduled from another thread while an event was on its way is not
    // read after it closed.
    std::weak_ptr<NetworkReachability> weakSelf = weak_from_this();
    std::weak_ptr<RoutingTableWatch> weakWatch = watch;
    auto source = loop.addSource(
        watch->fd(), fnd::kFdRead,
        [weakSelf, weakWatch](int, unsigned) {
            auto self = weakSelf.lock();
            auto liveWatch = weakWatch.lock();
            if (self && liveWatch)
                self->tableChanged(*liveWatch);
        },
        mode);
    schedules_.push_back({loop.weak_from_this(), &loop, std::string(mode), source, std::move(watch)});
    return true;
}

bool NetworkReachability::unscheduleFromRunLoop(fnd::RunLoop& loop, std::string_view mode)
{
    std::shared_ptr<RoutingTableWatch> watch;  // closed once the lock is released
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(schedules_.begin(), schedules_.end(), [&](const Schedule& schedule) {
            return schedule.loopIdentity == &loop && schedule.mode == mode;
        });
        if (found == schedules_.end())
            return false;
        loop.removeSource(found->source);
        watch = std::move(found->watch);
        schedules_.erase(found);
    }
    return true;
}

void NetworkReachability::tableChanged(RoutingTableWatch& watch)
{
    Callback callback;
    ReachabilityFlags flags = 0;
    {
        std::lock_guard lock(mutex_);
        watch.drain();
        auto current = readFlags();
        if (current == lastFlags_)
            return;
        lastFlags_ = current;
        if (!current || !callback_)
            return;
        callback = callback_;
        flags = *current;
    }
    callback(*this, flags);
}

}  // namespace net
