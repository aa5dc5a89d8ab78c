#pragma once

#include "support/loopback/LoopbackServer.h"

#include <memory>
#include <string>

namespace testing_support {

// ntlm_responder.py on a loopback port, for one account (see the script).
struct NTLMResponder {
    static std::unique_ptr<NTLMResponder> start(const std::string& user, const std::string& domain,
                                                const std::string& password);
    // "connection type" per request, in order.
    std::string requests() const;
    int port = 0;
    std::string folder;
    std::unique_ptr<ServerProcess> process;
};

}  // namespace testing_support
