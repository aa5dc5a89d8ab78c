#pragma once

#include "support/loopback/LoopbackServer.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The throw-away CA and leaves (see mint_test_certificates.py): those ctest
// minted for the run, else minted once per test process. The folder holds
// ca.pem and <name>.pem/.key.
const std::string& testCertificatesFolder();

// nginx with the echo module, answering on several loopback ports:
//   http:          /connection ($connection), /via ($http_via), /echo (the
//                  request body back), /sleep (echo_sleep), /files/ (root())
//                  and redirects under /redirect/, /method (the method,
//                  a space, the body), /cookie/set, /cookie/set-and-redirect,
//                  /cookie/show ($http_cookie), /accept-encoding, /user-agent,
//                  /redirect/app-callback (302 to myapp://callback?x=1), /gzip/
//                  (root() again, labelled Content-Encoding: gzip), /logged/
//                  (root() again, each request noted in accessLog),
//                  /cache-control/<value>/<file> and /pragma/<value>/<file>
//                  (the file of root() with that header; the value URL-encoded),
//                  /fixed-validators (200 000 bytes, always 200, with the same
//                  ETag and Last-Modified whatever the request asks), /held
//                  (answers after a minute: cancelled long before)
//   https:         the same over TLS, leaf for localhost and 127.0.0.1, and
//                  other.test's own leaf on the same port (SNI)
//   untrusted, expired, wrongHost: TLS with the leaf of that name
struct NginxServer {
    static std::unique_ptr<NginxServer> start();
    int http = 0, https = 0, untrusted = 0, expired = 0, wrongHost = 0;
    std::string root;  // served under /files/
    // One line per request under /logged/, once answered: method, URI,
    // status, then If-None-Match and If-Modified-Since in quotes (empty when absent).
    std::string accessLog;
    std::unique_ptr<ServerProcess> process;
};

// tinyproxy on a loopback port, CONNECT allowed to `connectPorts`; with a
// user, Basic authentication is required.
struct TinyproxyServer {
    static std::unique_ptr<TinyproxyServer> start(const std::vector<int>& connectPorts, const std::string& user = {},
                                                  const std::string& password = {});
    int port = 0;
    std::unique_ptr<ServerProcess> process;
};

// microsocks (SOCKS5, no authentication) on a loopback port.
struct MicrosocksServer {
    static std::unique_ptr<MicrosocksServer> start();
    int port = 0;
    std::unique_ptr<ServerProcess> process;
};

// A small /usr/bin/python3 responder for behaviours no stock server has
// (see responder.py for the modes).
struct PythonResponder {
    static std::unique_ptr<PythonResponder> start(const std::string& mode);
    int port = 0;
    std::string folder;  // the responder's working folder (its signal files)
    std::unique_ptr<ServerProcess> process;
};

// The responder in mode "canned" with two answers whose Content-Length is
// not the length the body is framed by: "/stray" sends a chunked "hello"
// beside "Content-Length: 40", "/list" sends "hello" with "Content-Length:
// 5, 5" (a list of one length, 5).
std::unique_ptr<PythonResponder> startStrayLengthResponder();

}  // namespace testing_support
