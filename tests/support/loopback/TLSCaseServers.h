#pragma once

#include "support/loopback/LoopbackServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// TLS servers on loopback ports, one for each name asked for (see
// tls_case_server.py): a leaf of the test certificates by its name, sent
// with what comes with it, or a server that offers only a weak protocol
// version, key exchange or cipher suite. Each answers a request with a page
// titled its name and records the request.
struct TLSCaseServers {
    static std::unique_ptr<TLSCaseServers> start(const std::vector<std::string>& names);
    int port(const std::string& name) const;
    // The requests the servers heard, "NAME METHOD PATH" each, in order.
    std::vector<std::string> requests() const;

    std::map<std::string, int> ports;
    std::string folder;
    std::unique_ptr<ServerProcess> process;
};

}  // namespace testing_support
