#include "support/loopback/ApacheServer.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

std::string md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xf];
    }
    return hex;
}

std::string protectedArea(const std::string& folder, const std::string& name, const std::string& settings)
{
    const std::string path = folder + "/htdocs/" + name;
    mkdir(path.c_str(), 0755);
    writeTextFile(path + "/ok.txt", "ok");
    return "<Directory \"" + path + "\">\n" + settings + "  Require valid-user\n</Directory>\n";
}

}  // namespace

std::unique_ptr<ApacheServer> ApacheServer::start(const std::string& user, const std::string& password)
{
    auto server = std::make_unique<ApacheServer>();
    const std::string folder = makeWorldReadableFolder("apache");
    mkdir((folder + "/htdocs").c_str(), 0755);
    if (runProgram({"/usr/bin/htpasswd", "-b", "-c", "-B", folder + "/htpasswd", user, password},
                   folder + "/htpasswd.log") != 0)
        throw std::runtime_error("htpasswd failed: see " + folder + "/htpasswd.log");
    writeTextFile(folder + "/htdigest",
                  user + ":" + kDigestRealm + ":" + md5Hex(user + ":" + kDigestRealm + ":" + password) + "\n");
    const std::string modules = "/usr/lib/apache2/modules/";
    std::string conf = "ServerRoot \"" + folder + "\"\nServerName localhost\nPidFile " + folder +
        "/httpd.pid\nErrorLog " + folder + "/error.log\nLogLevel warn\n";
    for (const char* module :
         {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic", "auth_digest"})
        conf += std::string("LoadModule ") + module + "_module " + modules + "mod_" + module + ".so\n";
    // As root (CI) apache insists on dropping to an unprivileged user.
    if (geteuid() == 0)
        conf += "User nobody\nGroup nogroup\n";
    conf += "DocumentRoot \"" + folder + "/htdocs\"\n";
    conf += protectedArea(folder, "basic",
                          std::string("  AuthType Basic\n  AuthName \"") + kBasicRealm + "\"\n  AuthUserFile " +
                              folder + "/htpasswd\n");
    conf += protectedArea(folder, "digest",
                          std::string("  AuthType Digest\n  AuthName \"") + kDigestRealm +
                              "\"\n  AuthDigestProvider file\n  AuthUserFile " + folder + "/htdigest\n");
    server->process = ServerProcess::startOnFreePorts(1, folder + "/apache.log", [&](const std::vector<int>& ports) {
        server->port = ports[0];
        writeTextFile(folder + "/httpd.conf", conf + "Listen 127.0.0.1:" + std::to_string(server->port) + "\n");
        return std::vector<std::string>{"/usr/sbin/apache2", "-f", folder + "/httpd.conf", "-DFOREGROUND"};
    });
    if (!server->process)
        throw std::runtime_error("apache2 did not start: see " + folder + "/error.log");
    return server;
}

}  // namespace testing_support
