#include "support/loopback/CannedServer.h"

#include "support/loopback/LoopbackServer.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testing_support {

CannedServer::CannedServer(const std::string& mode) : responder_(PythonResponder::start(mode)) {}

std::string CannedServer::host() const { return "127.0.0.1:" + std::to_string(responder_->port); }

std::string CannedServer::url(const std::string& path, const std::string& name) const
{
    return "http://" + name + ":" + std::to_string(responder_->port) + path;
}

void CannedServer::reply(const std::string& path, const std::string& response) const
{
    std::string name = path;
    std::replace(name.begin(), name.end(), '/', '_');
    writeTextFile(responder_->folder + "/reply" + name, response);
}

std::vector<std::string> CannedServer::requests() const
{
    std::ifstream file(responder_->folder + "/requests");
    const std::string text(std::istreambuf_iterator<char>(file), {});
    std::vector<std::string> heads;
    for (size_t start = 0, end; (end = text.find("\r\n\r\n", start)) != std::string::npos; start = end + 4)
        heads.push_back(text.substr(start, end - start + 2));
    return heads;
}

}  // namespace testing_support
