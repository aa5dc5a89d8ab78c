#include "WCHTTPRequestBodyTestSupport.h"

#include "webclient/QJJsonParser.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace wc_request_test {

namespace {

testing_support::PythonResponder& echoResponder()
{
    static auto responder = testing_support::PythonResponder::start("echo");
    return *responder;
}

}  // namespace

std::string echoURL(const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(echoResponder().port) + path;
}

fnd::Value echoRun(const std::shared_ptr<WCHTTPRequest>& request)
{
    request->startSynchronous();
    EXPECT_FALSE(request->error()) << errorText(*request);
    auto text = request->responseString();
    if (!text)
        return {};
    QJJsonParser parser;
    auto reply = parser.objectWithString(*text);
    EXPECT_TRUE(reply) << *text;
    return reply.value_or(fnd::Value{});
}

std::string writeTestFile(const std::string& name, const fnd::Data& bytes)
{
    const std::string path = fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), name);
    auto written = fnd::FileManager::writeFile(path, bytes);
    EXPECT_TRUE(written) << path;
    return path;
}

fnd::Data patternBytes(size_t count)
{
    fnd::Data bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::string latin1(const fnd::Data& bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

int closedPort()
{
    // Bound but never listening: a connection is refused at once.
    static const int port = [] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return port;
}

bool runUntilSent(WorkerRun& run, WCHTTPRequest& request, uint64_t bytes)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        run.settle();
        if (auto stream = request.readStream(); stream && stream->bodyBytesWritten() >= bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace wc_request_test
