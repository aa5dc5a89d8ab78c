#include "support/loopback/UnreachableHost.h"

#include "network/NetworkErrors.h"
#include "network/Resolver.h"
#include "network/URLConnection.h"

#include <arpa/inet.h>

namespace testing_support {

namespace {

class NumericAddressesOnly final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int port) override
    {
        in6_addr numeric;
        if (inet_pton(AF_INET, host.c_str(), &numeric) == 1 || inet_pton(AF_INET6, host.c_str(), &numeric) == 1)
            return net::Resolver::system()->resolve(host, port);
        return fnd::Error::make(net::kCFNetworkErrorDomain, net::kCFErrorCannotFindHost,
                                "no address was found for " + host);
    }
};

}  // namespace

std::shared_ptr<net::Resolver> UnreachableHostNames::resolver() { return std::make_shared<NumericAddressesOnly>(); }

UnreachableHostNames::UnreachableHostNames() { net::URLConnection::setResolver(resolver()); }

UnreachableHostNames::~UnreachableHostNames() { net::URLConnection::setResolver(nullptr); }

}  // namespace testing_support
