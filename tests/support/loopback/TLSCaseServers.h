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
// titled its name and records the request, and every server records the
// extensions of each client hello it reads.
struct TLSCaseServers {
    // A client hello a server read: the extension types it offered, in order.
    struct Hello {
        std::string server;
        std::vector<int> extensions;

        bool offers(int type) const;
    };
    // Extension types of the IANA registry a client's floor offers.
    static constexpr int kEncryptThenMac = 22;        // RFC 7366
    static constexpr int kExtendedMasterSecret = 23;  // RFC 7627

    static std::unique_ptr<TLSCaseServers> start(const std::vector<std::string>& names);
    int port(const std::string& name) const;
    // The requests the servers heard, "NAME METHOD PATH" each, in order.
    std::vector<std::string> requests() const;
    // The client hellos the servers read, in order.
    std::vector<Hello> hellos() const;

    std::map<std::string, int> ports;
    std::string folder;
    std::unique_ptr<ServerProcess> process;
};

}  // namespace testing_support
