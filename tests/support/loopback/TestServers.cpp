#include "support/loopback/TestServers.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

const std::string kSupportFolder = KESTROVA_LOOPBACK_SUPPORT_DIR;

void require(bool started, const std::string& what, const ServerProcess* process = nullptr)
{
    if (!started)
        throw std::runtime_error("cannot start " + what + (process ? ": " + process->log() : std::string{}));
}

std::string tlsServer(int port, const std::string& certs, const std::string& leaf, const std::string& serverName,
                      const std::string& locations)
{
    return "  server {\n    listen 127.0.0.1:" + std::to_string(port) + " ssl;\n    server_name " + serverName +
        ";\n    ssl_certificate " + certs + "/" + leaf + ".pem;\n    ssl_certificate_key " + certs + "/" + leaf +
        ".key;\n" + locations + "  }\n";
}

// The folder ctest's mint_test_certificates made at the start of the run,
// when there is one younger than a day: every leaf but the expired one is
// then valid for weeks.
std::optional<std::string> sharedCertificatesFolder()
{
    char resolved[PATH_MAX];
    if (!realpath(KESTROVA_SHARED_CERTIFICATES, resolved))
        return std::nullopt;
    // A folder minted before the newest file was added lacks it (the last
    // file the script writes).
    if (!std::filesystem::exists(std::string(resolved) + "/dh1024.pem"))
        return std::nullopt;
    std::error_code error;
    auto minted = std::filesystem::last_write_time(std::string(resolved) + "/ca.pem", error);
    if (error || std::filesystem::file_time_type::clock::now() - minted > std::chrono::hours(24))
        return std::nullopt;
    return std::string(resolved);
}

}  // namespace

const std::string& testCertificatesFolder()
{
    static const std::string folder = [] {
        if (auto shared = sharedCertificatesFolder())
            return *shared;
        std::string path = makeWorldReadableFolder("certs");
        int status =
            runProgram({"/usr/bin/python3", kSupportFolder + "/mint_test_certificates.py", path}, path + "/mint.log");
        if (status != 0)
            throw std::runtime_error("cannot mint the test certificates; see " + path + "/mint.log");
        return path;
    }();
    return folder;
}

std::unique_ptr<NginxServer> NginxServer::start()
{
    auto server = std::make_unique<NginxServer>();
    const std::string& certs = testCertificatesFolder();
    std::string folder = makeWorldReadableFolder("nginx");
    server->root = folder + "/files";
    server->accessLog = folder + "/logs/access.log";
    mkdir(server->root.c_str(), 0755);
    mkdir((folder + "/logs").c_str(), 0755);
    const std::string locations = "    location = /connection { return 200 \"$connection\"; }\n"
                                  "    location = /via { return 200 \"$http_via\"; }\n"
                                  "    location = /host { return 200 \"$host\"; }\n"
                                  "    location = /echo { echo_read_request_body; echo_request_body; }\n"
                                  "    location = /sleep { echo_sleep 0.2; echo \"slept\"; }\n"
                                  "    location /files/ { alias " +
        server->root +
        "/; }\n"
        "    location = /redirect/302 { return 302 /connection; }\n"
        "    location = /redirect/303 { return 303 /echo; }\n"
        "    location = /redirect/307 { return 307 /echo; }\n"
        "    location = /redirect/file { return 302 file:///etc/passwd; }\n"
        "    location = /redirect/ftp { return 302 ftp://127.0.0.1/x; }\n"
        "    location = /redirect/loop { return 302 /redirect/loop; }\n"
        "    location = /redirect/302-method { return 302 /method; }\n"
        "    location = /redirect/307-method { return 307 /method; }\n"
        "    location = /method { echo_read_request_body; echo -n \"$request_method \"; echo_request_body; }\n"
        "    location = /cookie/set { add_header Set-Cookie \"k=v; Path=/\"; return 200 \"set\"; }\n"
        "    location = /cookie/set-and-redirect { add_header Set-Cookie \"r=1; Path=/\"; "
        "return 302 /cookie/show; }\n"
        "    location = /cookie/show { return 200 \"$http_cookie\"; }\n"
        "    location = /accept-encoding { return 200 \"$http_accept_encoding\"; }\n"
        "    location = /user-agent { return 200 \"$http_user_agent\"; }\n"
        "    location = /redirect/app-callback { return 302 \"myapp://callback?x=1\"; }\n"
        "    location /gzip/ { alias " +
        server->root + "/; default_type text/plain; add_header Content-Encoding gzip; }\n" +
        "    location /logged/ { alias " + server->root + "/; access_log " + folder +
        "/logs/access.log cachehooks; }\n" +
        "    location = /fixed-validators { add_header ETag '\"fixed\"'; "
        "add_header Last-Modified 'Tue, 14 Nov 2023 22:13:20 GMT'; echo_duplicate 200000 'v'; }\n" +
        "    location ~ ^/cache-control/(?<cachecontrol>[^/]+)/(?<cachefile>.+)$ { alias " + server->root +
        "/$cachefile; add_header Cache-Control $cachecontrol; }\n" +
        "    location ~ ^/pragma/(?<pragma>[^/]+)/(?<pragmafile>.+)$ { alias " + server->root +
        "/$pragmafile; add_header Pragma $pragma; }\n"
        "    location = /redirect/307-cached { return 307 /files/moved.txt; }\n"
        "    location = /held { echo_sleep 60; echo \"held\"; }\n"
        "    location /guarded/ { alias " +
        server->root + "/; access_log " + folder +
        "/logs/access.log cachehooks; if ($http_authorization = \"\") { add_header WWW-Authenticate "
        "'Basic realm=\"guarded\"' always; return 401; } }\n";
    const std::string conf = folder + "/nginx.conf";
    server->process = ServerProcess::startOnFreePorts(5, folder + "/nginx.log", [&](const std::vector<int>& ports) {
        server->http = ports[0];
        server->https = ports[1];
        server->untrusted = ports[2];
        server->expired = ports[3];
        server->wrongHost = ports[4];
        writeTextFile(conf,
                      "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;\n"
                      "daemon off;\nworker_processes 1;\npid " +
                          folder + "/nginx.pid;\nerror_log " + folder +
                          "/logs/error.log;\n"
                          "events { worker_connections 256; }\n"
                          "http {\n  access_log off;\n  keepalive_timeout 60;\n  keepalive_requests 10000;\n"
                          "  client_max_body_size 0;\n"
                          "  log_format cachehooks escape=none '$request_method $request_uri $status "
                          "\"$http_if_none_match\" \"$http_if_modified_since\"';\n"
                          "  client_body_temp_path " +
                          folder + "/body;\n  proxy_temp_path " + folder + "/proxy;\n  fastcgi_temp_path " + folder +
                          "/fastcgi;\n  uwsgi_temp_path " + folder + "/uwsgi;\n  scgi_temp_path " + folder +
                          "/scgi;\n  server {\n    listen 127.0.0.1:" + std::to_string(server->http) + ";\n" +
                          locations + "  }\n" +
                          tlsServer(server->https, certs, "localhost", "localhost 127.0.0.1", locations) +
                          tlsServer(server->https, certs, "other", "other.test", locations) +
                          tlsServer(server->untrusted, certs, "untrusted", "localhost", locations) +
                          tlsServer(server->expired, certs, "expired", "localhost", locations) +
                          tlsServer(server->wrongHost, certs, "wronghost", "localhost", locations) + "}\n");
        return std::vector<std::string>{"/usr/sbin/nginx", "-p", folder, "-c", conf};
    });
    require(server->process != nullptr, "nginx (see " + folder + "/logs/error.log)");
    return server;
}

std::unique_ptr<TinyproxyServer> TinyproxyServer::start(const std::vector<int>& connectPorts, const std::string& user,
                                                        const std::string& password)
{
    auto server = std::make_unique<TinyproxyServer>();
    std::string folder = makeWorldReadableFolder("tinyproxy");
    server->process = ServerProcess::startOnFreePorts(1, folder + "/tinyproxy.log", [&](const std::vector<int>& ports) {
        server->port = ports[0];
        std::string conf = "Port " + std::to_string(server->port) +
            "\nListen 127.0.0.1\nTimeout 60\nMaxClients 50\nAllow 127.0.0.1\nLogLevel Info\n"
            "DisableViaHeader No\n";
        for (int allowed : connectPorts)
            conf += "ConnectPort " + std::to_string(allowed) + "\n";
        if (!user.empty())
            conf += "BasicAuth " + user + " " + password + "\n";
        writeTextFile(folder + "/tinyproxy.conf", conf);
        return std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", folder + "/tinyproxy.conf"};
    });
    require(server->process != nullptr, "tinyproxy");
    return server;
}

std::unique_ptr<MicrosocksServer> MicrosocksServer::start()
{
    auto server = std::make_unique<MicrosocksServer>();
    std::string folder = makeWorldReadableFolder("microsocks");
    server->process =
        ServerProcess::startOnFreePorts(1, folder + "/microsocks.log", [&](const std::vector<int>& ports) {
            server->port = ports[0];
            return std::vector<std::string>{"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(ports[0])};
        });
    require(server->process != nullptr, "microsocks");
    return server;
}

std::unique_ptr<PythonResponder> PythonResponder::start(const std::string& mode)
{
    auto server = std::make_unique<PythonResponder>();
    server->folder = makeWorldReadableFolder("responder");
    // The responder binds a port the system picks and names it once it
    // listens: a free port picked here could be taken by a server a test
    // alongside starts before the responder binds it, and that server would
    // then answer in its place.
    const std::string portFile = server->folder + "/port";
    server->process = ServerProcess::start({"/usr/bin/python3", kSupportFolder + "/responder.py", mode, server->folder},
                                           server->folder + "/responder.log", portFile);
    require(server->process != nullptr, "the " + mode + " responder (see " + server->folder + "/responder.log)");
    std::ifstream(portFile) >> server->port;
    require(server->port > 0, "the " + mode + " responder's port in " + portFile);
    return server;
}

std::unique_ptr<PythonResponder> startStrayLengthResponder()
{
    auto server = PythonResponder::start("canned");
    writeTextFile(server->folder + "/reply_stray",
                  "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n"
                  "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    writeTextFile(server->folder + "/reply_list", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello");
    return server;
}

}  // namespace testing_support
