#pragma once

#include <compare>
#include <functional>

namespace fnd {

// A point in time, as seconds since 1970-01-01 00:00:00 UTC. The device's
// reference date (2001-01-01) is available for formats that store it.
class Date {
public:
    static constexpr double kReferenceDateOffset = 978307200.0;  // 2001-01-01 in Unix time

    constexpr Date() = default;
    static constexpr Date fromTimeIntervalSince1970(double seconds) { return Date(seconds); }
    static constexpr Date fromTimeIntervalSinceReferenceDate(double seconds)
    {
        return Date(seconds + kReferenceDateOffset);
    }
    // The wall clock. Tests that depend on the time of day (expiry, cache age)
    // install their own clock; an empty function restores the system's. Safe
    // to call from any thread.
    static Date now();
    static void setNowForTesting(std::function<Date()> clock);

    // Far-away points (the years 1 and 4001) for "never" and "always expired".
    static constexpr Date distantPast() { return fromTimeIntervalSinceReferenceDate(-63113904000.0); }
    static constexpr Date distantFuture() { return fromTimeIntervalSinceReferenceDate(63113904000.0); }

    constexpr double timeIntervalSince1970() const { return seconds_; }
    constexpr double timeIntervalSinceReferenceDate() const { return seconds_ - kReferenceDateOffset; }
    constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(double seconds) : seconds_(seconds) {}
    double seconds_ = 0;
};

}  // namespace fnd
