#include "support/loopback/TLSCaseServers.h"

#include "support/loopback/TestServers.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::unique_ptr<TLSCaseServers> TLSCaseServers::start(const std::vector<std::string>& names)
{
    auto servers = std::make_unique<TLSCaseServers>();
    servers->folder = makeWorldReadableFolder("tls-cases");
    std::vector<std::string> argv = {"/usr/bin/python3", KESTROVA_LOOPBACK_SUPPORT_DIR "/tls_case_server.py",
                                     testCertificatesFolder(), servers->folder};
    argv.insert(argv.end(), names.begin(), names.end());
    // The script binds ports the system picks and names them once all listen.
    const std::string portFile = servers->folder + "/ports";
    servers->process = ServerProcess::start(argv, servers->folder + "/server.log", portFile);
    if (!servers->process)
        throw std::runtime_error(serverStartFailure("the TLS case servers", servers->folder + "/server.log"));
    std::ifstream in(portFile);
    std::string name;
    int port = 0;
    while (in >> name >> port)
        servers->ports[name] = port;
    if (servers->ports.size() != names.size())
        throw std::runtime_error("the TLS case servers named " + std::to_string(servers->ports.size()) + " of " +
                                 std::to_string(names.size()) + " ports in " + portFile);
    return servers;
}

int TLSCaseServers::port(const std::string& name) const
{
    const auto found = ports.find(name);
    if (found == ports.end())
        throw std::logic_error("no TLS case server " + name + " was started");
    return found->second;
}

std::vector<std::string> TLSCaseServers::requests() const
{
    std::vector<std::string> lines;
    std::ifstream in(folder + "/requests");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool TLSCaseServers::Hello::offers(int type) const
{
    return std::find(extensions.begin(), extensions.end(), type) != extensions.end();
}

std::vector<TLSCaseServers::Hello> TLSCaseServers::hellos() const
{
    std::vector<Hello> hellos;
    std::ifstream in(folder + "/hellos");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Hello hello;
        std::string types;
        fields >> hello.server >> types;
        std::istringstream list(types);
        for (std::string type; std::getline(list, type, ',');)
            hello.extensions.push_back(std::stoi(type));
        hellos.push_back(std::move(hello));
    }
    return hellos;
}

}  // namespace testing_support
