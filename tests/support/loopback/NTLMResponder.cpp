#include "support/loopback/NTLMResponder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::unique_ptr<NTLMResponder> NTLMResponder::start(const std::string& user, const std::string& domain,
                                                    const std::string& password)
{
    auto server = std::make_unique<NTLMResponder>();
    server->folder = makeWorldReadableFolder("ntlm");
    // Debian's OpenSSL leaves the legacy provider (MD4) off.
    writeTextFile(server->folder + "/openssl.cnf",
                  "openssl_conf = openssl_init\n[openssl_init]\nproviders = provider_sect\n[provider_sect]\n"
                  "default = default_sect\nlegacy = legacy_sect\n[default_sect]\nactivate = 1\n"
                  "[legacy_sect]\nactivate = 1\n");
    server->process =
        ServerProcess::startOnFreePorts(1, server->folder + "/responder.log", [&](const std::vector<int>& ports) {
            server->port = ports[0];
            return std::vector<std::string>{"/usr/bin/env",
                                            "OPENSSL_CONF=" + server->folder + "/openssl.cnf",
                                            "/usr/bin/python3",
                                            std::string(KESTROVA_LOOPBACK_SUPPORT_DIR) + "/ntlm_responder.py",
                                            std::to_string(server->port),
                                            server->folder,
                                            user,
                                            domain,
                                            password};
        });
    if (!server->process)
        throw std::runtime_error("the NTLM responder did not start: see " + server->folder + "/responder.log");
    return server;
}

std::string NTLMResponder::requests() const
{
    std::ifstream file(folder + "/requests");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace testing_support
