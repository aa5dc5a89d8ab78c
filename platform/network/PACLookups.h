#pragma once

#include "network/PACBudget.h"
#include "network/Resolver.h"

#include <map>
#include <memory>
#include <string>

namespace net {

// The host look-ups of one proxy script evaluation (dnsResolve,
// myIpAddress), within its budget. Each runs on a worker while the
// evaluation waits no longer than its deadline, so a stalled name server
// cannot hold the evaluation past its bound, and a cancelled request stops
// the wait at once. An abandoned worker ends when the resolver returns;
// nothing waits for it. A name asked again is answered from memory.
class PACLookups {
public:
    enum class Status { Address, NoAddress, Stopped };
    struct Answer {
        Status status = Status::NoAddress;
        std::string address;  // dotted IPv4, for Status::Address
    };

    PACLookups(std::shared_ptr<Resolver> resolver, PACBudget& budget);

    Answer ipv4AddressOf(const std::string& host);

private:
    Answer lookUp(const std::string& host);

    std::shared_ptr<Resolver> resolver_;
    PACBudget& budget_;
    std::map<std::string, Answer> answered_;
};

}  // namespace net
