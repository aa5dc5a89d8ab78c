#pragma once

#include <memory>

namespace net {
class Resolver;
}

namespace testing_support {

// While it lives, URL loading finds no address for any host name (a numeric
// address still connects): a host set up by name is unreachable, as a
// service whose name no longer resolves is, and no lookup leaves the
// machine. The system's lookups come back when it goes.
class UnreachableHostNames {
public:
    // A name to point a service's host setting at.
    static constexpr const char* kHost = "unreachable.invalid";

    // The lookups it installs, for a client that takes its resolver apart
    // from URL loading's.
    static std::shared_ptr<net::Resolver> resolver();

    UnreachableHostNames();
    ~UnreachableHostNames();
    UnreachableHostNames(const UnreachableHostNames&) = delete;
    UnreachableHostNames& operator=(const UnreachableHostNames&) = delete;
};

}  // namespace testing_support
