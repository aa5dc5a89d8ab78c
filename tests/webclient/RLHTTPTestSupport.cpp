#include "RLHTTPTestSupport.h"

#include "foundation/Clock.h"

#include <gtest/gtest.h>

#include <fstream>

namespace rlhttp_test {

std::unique_ptr<PathResponder> PathResponder::start()
{
    auto server = std::make_unique<PathResponder>();
    server->responder = testing_support::PythonResponder::start("by-path");
    server->port = server->responder->port;
    server->folder = server->responder->folder;
    return server;
}

fnd::URL PathResponder::url(const std::string& path) const
{
    return *fnd::URL::parse("http://127.0.0.1:" + std::to_string(port) + path);
}

std::vector<std::string> PathResponder::requests() const
{
    std::vector<std::string> lines;
    std::ifstream log(folder + "/requests.log");
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

testing_support::NginxServer& nginx()
{
    static auto server = testing_support::NginxServer::start();
    return *server;
}

fnd::URL nginxURL(const std::string& path)
{
    return *fnd::URL::parse("http://127.0.0.1:" + std::to_string(nginx().http) + path);
}

bool runUntil(const std::function<bool()>& condition) { return fnd::RunLoop::current().runUntil(condition, 20); }

void settle()
{
    for (int turn = 0; turn < 100 && fnd::RunLoop::current().runOnce(0) > 0; ++turn) {}
}

ManualClockScope::ManualClockScope() : previous_(fnd::RunLoop::current().clock())
{
    fnd::RunLoop::current().setClock(clock_);
}

ManualClockScope::~ManualClockScope() { fnd::RunLoop::current().setClock(previous_); }

void ManualClockScope::advanceSeconds(int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        clock_->advance(1.0);
        settle();
    }
}

void RecordingRequestDelegate::httpRequestDidReceiveStatusCode(RLHTTPRequest& request, unsigned statusCode,
                                                               const fnd::URL& url, const net::HTTPMessage&)
{
    events.push_back("status");
    status = statusCode;
    finalURL = url;
    if (onStatus)
        onStatus(request);
}

void RecordingRequestDelegate::httpRequestSentBytes(RLHTTPRequest&, uint64_t sentBytes, uint64_t total)
{
    sent.push_back({sentBytes, total});
    lastProgressAt = fnd::RunLoop::current().now();
}

void RecordingRequestDelegate::httpRequestReceivedBytes(RLHTTPRequest&, uint64_t receivedBytes, uint64_t expectedTotal)
{
    events.push_back("received");
    received.emplace_back(receivedBytes, expectedTotal);
    lastProgressAt = fnd::RunLoop::current().now();
}

void RecordingRequestDelegate::httpRequestDidComplete(RLHTTPRequest& request)
{
    events.push_back("complete");
    ++completed;
    runningWhenEnded = request.isRunning();
    if (onComplete)
        onComplete(request);
}

void RecordingRequestDelegate::httpRequestDidCancel(RLHTTPRequest& request)
{
    events.push_back("cancel");
    ++cancelled;
    runningWhenEnded = request.isRunning();
}

void RecordingRequestDelegate::httpRequestDidFailWithError(RLHTTPRequest& request, std::string_view error)
{
    events.push_back("fail");
    failures.emplace_back(error);
    runningWhenEnded = request.isRunning();
}

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

bool SeenRequest::hasField(const std::string& line) const
{
    return (head + "\r\n").find("\r\n" + line + "\r\n") != std::string::npos;
}

bool SeenRequest::hasFieldNamed(const std::string& name) const
{
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string wanted = "\r\n" + name + ":";
    for (char& c : wanted)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(wanted) != std::string::npos;
}

SeenRequest seenRequest(const std::vector<uint8_t>& response)
{
    std::string all = text(response);
    auto split = all.find("\r\n\r\n");
    EXPECT_NE(split, std::string::npos) << all;
    if (split == std::string::npos)
        return {all, {}};
    return {all.substr(0, split), all.substr(split + 4)};
}

}  // namespace rlhttp_test
