// Bandwidth: what every request moves per second, and the limit that holds
// streams back and shortens reads, always or only on the cellular network.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestShared.h"

#include "network/Reachability.h"

#include "foundation/Clock.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ObservationToken.h"

#include <algorithm>
#include <deque>
#include <numeric>

namespace {

constexpr uint32_t kWWANBandwidthLimit = 14'800;
constexpr size_t kBandwidthSampleCount = 5;

// The figures every request shares, all under throttleLock.
struct BandwidthState {
    std::shared_ptr<fnd::Clock> clock = fnd::Clock::monotonic();
    uint32_t maxBandwidthPerSecond = 0;
    uint32_t bytesInCurrentPeriod = 0;
    std::optional<double> measurementPeriodEnd;
    std::deque<uint32_t> bandwidthSamples;
    uint32_t averageBandwidthUsedPerSecond = 0;
    std::optional<double> throttleResumeTime;
    bool isBandwidthThrottled = false;  // on WWAN, in WWAN-only mode
    bool shouldThrottleBandwithForWWANOnly = false;
    // The reachability observation, kept apart: it is made and dropped
    // outside the lock, since its notifications take the lock.
    std::shared_ptr<Reachability> reachability;
    fnd::ObservationToken reachabilityObservation;
};

BandwidthState& bandwidth()
{
    static BandwidthState state;
    return state;
}

fnd::Lock& throttleLock() { return WCHTTPRequestShared::get().throttleLock; }

// A limit of 0 means no limit, whatever the network: with it, the resume
// time would divide by zero and a held stream would wait for ever.
bool throttlingInForce(const BandwidthState& state)
{
    if (state.maxBandwidthPerSecond == 0)
        return false;
    return state.isBandwidthThrottled || !state.shouldThrottleBandwithForWWANOnly;
}

// Closes the current period: its bytes become a sample, and samples of
// periods that were skipped (one per second of lateness) are dropped.
void recordBandwidthUsage(BandwidthState& state)
{
    const double now = state.clock->now();
    if (state.bytesInCurrentPeriod == 0) {
        state.bandwidthSamples.clear();
    } else {
        double lateness = state.measurementPeriodEnd ? *state.measurementPeriodEnd - now : 0;
        while ((lateness < 0 || state.bandwidthSamples.size() > kBandwidthSampleCount) &&
               !state.bandwidthSamples.empty()) {
            state.bandwidthSamples.pop_front();
            lateness += 1;
        }
    }
    state.bandwidthSamples.push_back(state.bytesInCurrentPeriod);
    state.measurementPeriodEnd = now + 1;
    state.bytesInCurrentPeriod = 0;
    const uint64_t sum = std::accumulate(state.bandwidthSamples.begin(), state.bandwidthSamples.end(), uint64_t{0});
    state.averageBandwidthUsedPerSecond = static_cast<uint32_t>(sum / state.bandwidthSamples.size());
}

}  // namespace

void WCHTTPRequest::setBandwidthClock(std::shared_ptr<fnd::Clock> clock)
{
    std::lock_guard guard(throttleLock());
    auto& state = bandwidth();
    state.clock = clock ? std::move(clock) : fnd::Clock::monotonic();
    // Period ends and resume times on the old clock mean nothing on the new
    // one: the measurement starts afresh.
    state.bytesInCurrentPeriod = 0;
    state.measurementPeriodEnd.reset();
    state.bandwidthSamples.clear();
    state.averageBandwidthUsedPerSecond = 0;
    state.throttleResumeTime.reset();
}

bool WCHTTPRequest::isBandwidthThrottled()
{
    std::lock_guard guard(throttleLock());
    return throttlingInForce(bandwidth());
}

uint32_t WCHTTPRequest::maxBandwidthPerSecond()
{
    std::lock_guard guard(throttleLock());
    return bandwidth().maxBandwidthPerSecond;
}

void WCHTTPRequest::setMaxBandwidthPerSecond(uint32_t bytes)
{
    std::lock_guard guard(throttleLock());
    bandwidth().maxBandwidthPerSecond = bytes;
}

void WCHTTPRequest::incrementBandwidthUsedInLastSecond(uint32_t bytes)
{
    std::lock_guard guard(throttleLock());
    bandwidth().bytesInCurrentPeriod += bytes;
}

void WCHTTPRequest::returnUnusedBandwidth(uint32_t bytes)
{
    std::lock_guard guard(throttleLock());
    auto& used = bandwidth().bytesInCurrentPeriod;
    used -= std::min(bytes, used);
}

uint32_t WCHTTPRequest::averageBandwidthUsedPerSecond()
{
    std::lock_guard guard(throttleLock());
    return bandwidth().averageBandwidthUsedPerSecond;
}

void WCHTTPRequest::measureBandwidthUsage()
{
    std::lock_guard guard(throttleLock());
    auto& state = bandwidth();
    if (!state.measurementPeriodEnd || *state.measurementPeriodEnd <= state.clock->now())
        recordBandwidthUsage(state);
    if (throttlingInForce(state) && state.bytesInCurrentPeriod > state.maxBandwidthPerSecond) {
        const double over = static_cast<double>(state.bytesInCurrentPeriod - state.maxBandwidthPerSecond);
        state.throttleResumeTime = *state.measurementPeriodEnd + over / state.maxBandwidthPerSecond;
    }
}

uint32_t WCHTTPRequest::maxUploadReadLength()
{
    std::lock_guard guard(throttleLock());
    auto& state = bandwidth();
    uint32_t allowance = state.maxBandwidthPerSecond / 4;
    if (state.maxBandwidthPerSecond > 0 &&
        uint64_t{state.bytesInCurrentPeriod} + allowance > state.maxBandwidthPerSecond)
        allowance = state.bytesInCurrentPeriod < state.maxBandwidthPerSecond
            ? state.maxBandwidthPerSecond - state.bytesInCurrentPeriod
            : 0;
    if (allowance == 0 || !state.measurementPeriodEnd || *state.measurementPeriodEnd <= state.clock->now())
        state.throttleResumeTime = state.measurementPeriodEnd;
    return allowance;
}

size_t WCHTTPRequest::throttledReadSize(size_t chunk)
{
    std::lock_guard guard(throttleLock());
    const auto& state = bandwidth();
    if (!throttlingInForce(state))
        return chunk;
    if (state.bytesInCurrentPeriod > state.maxBandwidthPerSecond)
        return 1;
    const size_t quarter = (state.maxBandwidthPerSecond - state.bytesInCurrentPeriod) / 4;
    return std::max<size_t>(std::min(quarter, chunk), 1);
}

void WCHTTPRequest::performThrottling()
{
    if (!readStream())
        return;
    measureBandwidthUsage();
    std::lock_guard guard(throttleLock());
    const auto& state = bandwidth();
    if (!throttlingInForce(state)) {
        scheduleReadStream();
        return;
    }
    if (!state.throttleResumeTime)
        return;
    if (*state.throttleResumeTime > state.clock->now())
        unscheduleReadStream();
    else
        scheduleReadStream();
}

bool WCHTTPRequest::isHeldBackByThrottling()
{
    std::lock_guard guard(throttleLock());
    const auto& state = bandwidth();
    return state.throttleResumeTime && *state.throttleResumeTime > state.clock->now();
}

// --- the cellular network ---

void WCHTTPRequest::setShouldThrottleBandwidthForWWAN(bool throttle)
{
    if (throttle) {
        throttleBandwidthForWWANUsingLimit(kWWANBandwidthLimit);
        return;
    }
    unsubscribeFromNetworkReachabilityNotifications();
    setMaxBandwidthPerSecond(0);
    std::lock_guard guard(throttleLock());
    bandwidth().isBandwidthThrottled = false;
    bandwidth().shouldThrottleBandwithForWWANOnly = false;
}

void WCHTTPRequest::throttleBandwidthForWWANUsingLimit(uint32_t limit)
{
    {
        std::lock_guard guard(throttleLock());
        bandwidth().shouldThrottleBandwithForWWANOnly = true;
        bandwidth().maxBandwidthPerSecond = limit;
    }
    registerForNetworkReachabilityNotifications();
    reachabilityChanged();
}

void WCHTTPRequest::registerForNetworkReachabilityNotifications()
{
    auto reachability = Reachability::reachabilityForInternetConnection();
    if (reachability)
        reachability->startNotifier();
    // Reachability posts this name at each change, so every change of
    // network reaches reachabilityChanged.
    auto observation = fnd::NotificationCenter::defaultCenter().observe(
        kReachabilityChangedNotification, nullptr, [](const fnd::Notification&) { reachabilityChanged(); });
    std::lock_guard guard(throttleLock());
    bandwidth().reachability = std::move(reachability);
    bandwidth().reachabilityObservation = std::move(observation);
}

void WCHTTPRequest::unsubscribeFromNetworkReachabilityNotifications()
{
    std::shared_ptr<Reachability> reachability;
    fnd::ObservationToken observation;
    {
        std::lock_guard guard(throttleLock());
        reachability = std::move(bandwidth().reachability);
        observation = std::move(bandwidth().reachabilityObservation);
    }
    if (reachability)
        reachability->stopNotifier();
}

bool WCHTTPRequest::isNetworkReachableViaWWAN()
{
    auto reachability = Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == ReachableViaWWAN;
}

void WCHTTPRequest::reachabilityChanged()
{
    const bool onWWAN = isNetworkReachableViaWWAN();
    std::lock_guard guard(throttleLock());
    bandwidth().isBandwidthThrottled = onWWAN;
}
