#include "support/loopback/FTPServer.h"

#include "support/TestHome.h"

#include <stdexcept>

namespace testing_support {

std::unique_ptr<FTPServer> FTPServer::start(const std::vector<std::string>& readOnly)
{
    auto server = std::make_unique<FTPServer>();
    server->root = makeTempFolder("ftp");
    server->port = freeLoopbackPort();
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(KESTROVA_LOOPBACK_SUPPORT_DIR) + "/ftp_server.py",
                                     server->root,       std::to_string(server->port),
                                     server->user,       server->password};
    for (const std::string& folder : readOnly)
        argv.insert(argv.end(), {"--read-only", folder});
    server->process = ServerProcess::start(argv, makeTempFolder("ftp-log") + "/server.log", {server->port});
    if (!server->process)
        throw std::runtime_error("cannot start the FTP server on port " + std::to_string(server->port));
    return server;
}

std::string FTPServer::rootURL() const { return "ftp://127.0.0.1:" + std::to_string(port) + "/"; }

}  // namespace testing_support
