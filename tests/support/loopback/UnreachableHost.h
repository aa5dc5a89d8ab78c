#pragma once

#include <memory>

namespace net {
class Resolver;
}

namespace testing_support {

// While it lives, no load given no resolver of its own finds an address for
// a host name (a numeric address still connects), whichever client makes
// it: a host set up by name is unreachable, as a service whose name no
// longer resolves is, and no lookup leaves the machine. The lookups in place
// before come back when it goes.
class UnreachableHostNames {
public:
    // A name to point a service's host setting at.
    static constexpr const char* kHost = "unreachable.invalid";

    UnreachableHostNames();
    ~UnreachableHostNames();
    UnreachableHostNames(const UnreachableHostNames&) = delete;
    UnreachableHostNames& operator=(const UnreachableHostNames&) = delete;

private:
    std::shared_ptr<net::Resolver> previous_;
};

}  // namespace testing_support
