#pragma once

#include "support/loopback/LoopbackServer.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// An FTP server (ftp_server.py on pyftpdlib, run by /usr/bin/python3) on a
// loopback port, with one account over a fresh root folder; `readOnly`
// folders below the root may be listed and read but not written.
struct FTPServer {
    static std::unique_ptr<FTPServer> start(const std::vector<std::string>& readOnly = {});

    // "ftp://127.0.0.1:PORT/", the root as a URL ending in "/".
    std::string rootURL() const;

    int port = 0;
    std::string root, user = "presets", password = "Xk2pQ9wL7mZ";
    std::unique_ptr<ServerProcess> process;
};

}  // namespace testing_support
