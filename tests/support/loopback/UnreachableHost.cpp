#include "support/loopback/UnreachableHost.h"

#include "network/NetworkErrors.h"
#include "network/Resolver.h"

#include <arpa/inet.h>

#include <utility>

namespace testing_support {

namespace {

// Numeric addresses go to the lookups it replaced; names find nothing.
class NumericAddressesOnly final : public net::Resolver {
public:
    explicit NumericAddressesOnly(std::shared_ptr<net::Resolver> numeric) : numeric_(std::move(numeric)) {}
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int port) override
    {
        in6_addr address;
        if (inet_pton(AF_INET, host.c_str(), &address) == 1 || inet_pton(AF_INET6, host.c_str(), &address) == 1)
            return numeric_->resolve(host, port);
        return fnd::Error::make(net::kCFNetworkErrorDomain, net::kCFErrorCannotFindHost,
                                "no address was found for " + host);
    }

private:
    const std::shared_ptr<net::Resolver> numeric_;
};

}  // namespace

UnreachableHostNames::UnreachableHostNames() : previous_(net::Resolver::system())
{
    net::Resolver::setSystemForTesting(std::make_shared<NumericAddressesOnly>(previous_));
}

UnreachableHostNames::~UnreachableHostNames() { net::Resolver::setSystemForTesting(nullptr); }

}  // namespace testing_support
