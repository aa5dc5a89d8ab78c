#include "network/ConnectionPool.h"

#include "foundation/Clock.h"

#include <algorithm>

namespace net {

ConnectionPool& ConnectionPool::shared()
{
    // Never destroyed: idle TLS sockets must not be freed after OpenSSL's
    // own exit-time cleanup has run.
    static auto* pool = new ConnectionPool;
    return *pool;
}

void ConnectionPool::dropExpiredLocked(double now)
{
    idle_.erase(std::remove_if(idle_.begin(), idle_.end(),
                               [&](const Idle& idle) { return now - idle.since > kIdleLifetimeSeconds; }),
                idle_.end());
}

std::unique_ptr<Connection> ConnectionPool::take(const ConnectionKey& key)
{
    std::lock_guard lock(mutex_);
    dropExpiredLocked(fnd::Clock::monotonic()->now());
    for (;;) {
        // The most recently idled socket is the likeliest still to be open.
        auto match = std::find_if(idle_.rbegin(), idle_.rend(), [&](const Idle& idle) { return idle.key == key; });
        if (match == idle_.rend())
            return nullptr;
        auto connection = std::move(match->connection);
        idle_.erase(std::next(match).base());
        if (!connection->isReadable())
            return connection;
    }
}

void ConnectionPool::putBack(const ConnectionKey& key, std::unique_ptr<Connection> connection)
{
    if (connection->isReadable())
        return;
    std::lock_guard lock(mutex_);
    double now = fnd::Clock::monotonic()->now();
    dropExpiredLocked(now);
    if (idle_.size() >= kMaxIdle)
        idle_.erase(idle_.begin());
    idle_.push_back({key, std::move(connection), now});
}

size_t ConnectionPool::idleCount() const
{
    std::lock_guard lock(mutex_);
    return idle_.size();
}

void ConnectionPool::closeAll()
{
    std::lock_guard lock(mutex_);
    idle_.clear();
}

}  // namespace net
