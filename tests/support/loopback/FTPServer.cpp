#include "support/loopback/FTPServer.h"

#include "support/TestHome.h"

#include <stdexcept>

namespace testing_support {

std::unique_ptr<FTPServer> FTPServer::start(const std::vector<std::string>& readOnly)
{
    auto server = std::make_unique<FTPServer>();
    server->root = makeTempFolder("ftp");
    const std::string log = makeTempFolder("ftp-log") + "/server.log";
    server->process = ServerProcess::startOnFreePorts(1, log, [&](const std::vector<int>& ports) {
        server->port = ports[0];
        std::vector<std::string> argv = {
            "/usr/bin/python3", std::string(KESTROVA_LOOPBACK_SUPPORT_DIR) + "/ftp_server.py",
            server->root,       std::to_string(server->port),
            server->user,       server->password};
        for (const std::string& folder : readOnly)
            argv.insert(argv.end(), {"--read-only", folder});
        return argv;
    });
    if (!server->process)
        throw std::runtime_error(serverStartFailure("the FTP server", log));
    return server;
}

std::string FTPServer::rootURL() const { return "ftp://127.0.0.1:" + std::to_string(port) + "/"; }

}  // namespace testing_support
