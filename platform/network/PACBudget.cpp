#include "network/PACBudget.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace net {

namespace {

// Each block carries its size in front, so that a release knows what it
// gives back; the header keeps the block aligned for any type.
constexpr size_t kHeaderBytes = alignof(std::max_align_t);

std::string describeSeconds(double seconds)
{
    char text[32];
    snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

PACBudget::PACBudget(const PACLimits& limits)
    : limits_(limits), deadline_(std::chrono::steady_clock::now() +
                                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(limits.seconds))),
      thread_(fnd::Thread::current())
{
}

bool PACBudget::spent()
{
    if (stop_ != Stop::None)
        return true;
    if (cancelled())
        stop_ = Stop::Cancelled;
    else if (std::chrono::steady_clock::now() >= deadline_)
        stop_ = Stop::Time;
    return stop_ != Stop::None;
}

bool PACBudget::takeLookup()
{
    if (spent())
        return false;
    if (lookupsTaken_ >= limits_.lookups) {
        stop_ = Stop::Lookups;
        return false;
    }
    ++lookupsTaken_;
    return true;
}

std::string PACBudget::stopDescription() const
{
    switch (stop_) {
    case Stop::Time: return "stopped after " + describeSeconds(limits_.seconds) + " s";
    case Stop::Cancelled: return "stopped because its request was cancelled";
    case Stop::Lookups: return "stopped after " + std::to_string(limits_.lookups) + " host look-ups";
    case Stop::None: break;
    }
    if (memoryRefused_)
        return "stopped at its memory limit of " + std::to_string(limits_.heapBytes >> 20) + " MiB";
    return {};
}

void* PACBudget::allocate(size_t size)
{
    // A stopped evaluation's heap grows no more: whatever still runs until
    // the interpreter has unwound fails at its next allocation.
    if (stop_ != Stop::None)
        return nullptr;
    if (size > limits_.heapBytes - heapUsed_) {
        memoryRefused_ = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(kHeaderBytes + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    heapUsed_ += size;
    return block + kHeaderBytes;
}

void* PACBudget::reallocate(void* block, size_t size)
{
    if (!block)
        return allocate(size);
    if (size == 0) {
        release(block);
        return nullptr;
    }
    auto* start = static_cast<unsigned char*>(block) - kHeaderBytes;
    size_t old;
    std::memcpy(&old, start, sizeof old);
    if (size > old && (stop_ != Stop::None || size - old > limits_.heapBytes - heapUsed_)) {
        memoryRefused_ = true;
        return nullptr;
    }
    auto* moved = static_cast<unsigned char*>(std::realloc(start, kHeaderBytes + size));
    if (!moved)
        return nullptr;
    std::memcpy(moved, &size, sizeof size);
    heapUsed_ = heapUsed_ - old + size;
    return moved + kHeaderBytes;
}

void PACBudget::release(void* block)
{
    if (!block)
        return;
    auto* start = static_cast<unsigned char*>(block) - kHeaderBytes;
    size_t size;
    std::memcpy(&size, start, sizeof size);
    heapUsed_ -= size;
    std::free(start);
}

}  // namespace net
