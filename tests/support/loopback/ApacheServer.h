#pragma once

#include "support/loopback/LoopbackServer.h"

#include <memory>
#include <string>

namespace testing_support {

// apache2 on a loopback port with two protected areas, each holding ok.txt
// ("ok"): /basic/ (Basic, realm "Basic Area") and /digest/ (Digest MD5 with
// qop auth, realm "Digest Area"), both for one user and password.
struct ApacheServer {
    static constexpr const char* kBasicRealm = "Basic Area";
    static constexpr const char* kDigestRealm = "Digest Area";

    static std::unique_ptr<ApacheServer> start(const std::string& user, const std::string& password);
    int port = 0;
    std::unique_ptr<ServerProcess> process;
};

}  // namespace testing_support
