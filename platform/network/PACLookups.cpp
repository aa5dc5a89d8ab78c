#include "network/PACLookups.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace net {

namespace {

// What a look-up worker hands back; shared, so that a worker whose
// evaluation gave up still has somewhere valid to write.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<fnd::Result<std::vector<SocketAddress>>> result;
};

// How often a waiting evaluation looks at its thread's cancelled flag,
// which nothing signals.
constexpr auto kCancelPoll = std::chrono::milliseconds(50);

}  // namespace

PACLookups::PACLookups(std::shared_ptr<Resolver> resolver, PACBudget& budget)
    : resolver_(std::move(resolver)), budget_(budget)
{
}

PACLookups::Answer PACLookups::ipv4AddressOf(const std::string& host)
{
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1)
        return {Status::Address, host};
    if (auto known = answered_.find(host); known != answered_.end())
        return known->second;
    Answer answer = lookUp(host);
    if (answer.status != Status::Stopped)
        answered_.emplace(host, answer);
    return answer;
}

PACLookups::Answer PACLookups::lookUp(const std::string& host)
{
    if (!budget_.takeLookup())
        return {Status::Stopped, {}};
    auto pending = std::make_shared<PendingLookup>();
    fnd::Thread::detach(
        [pending, resolver = resolver_, host] {
            auto result = resolver->resolve(host, 0);
            std::lock_guard lock(pending->mutex);
            pending->result = std::move(result);
            pending->arrived.notify_all();
        },
        "PAC look-up");
    std::unique_lock lock(pending->mutex);
    while (!pending->result) {
        if (budget_.spent())
            return {Status::Stopped, {}};
        pending->arrived.wait_until(lock, std::min(budget_.deadline(), std::chrono::steady_clock::now() + kCancelPoll));
    }
    if (*pending->result) {
        for (const auto& address : pending->result->value()) {
            if (address.storage.ss_family == AF_INET)
                return {Status::Address, address.numericHost()};
        }
    }
    return {Status::NoAddress, {}};
}

}  // namespace net
