#pragma once

#include "webclient/RLHTTPRequest.h"

#include "foundation/ManualClock.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/TestServers.h"

#include <memory>
#include <string>
#include <vector>

namespace rlhttp_test {

// The kit's responder in its by-path mode on a loopback port.
struct PathResponder {
    static std::unique_ptr<PathResponder> start();
    fnd::URL url(const std::string& path) const;
    // The request lines it has read whole, oldest first.
    std::vector<std::string> requests() const;

    int port = 0;
    std::string folder;
    std::unique_ptr<testing_support::PythonResponder> responder;
};

// nginx of the test kit, started once for the test program.
testing_support::NginxServer& nginx();
fnd::URL nginxURL(const std::string& path);

// Turns the current loop until `condition` holds, for at most 20 s of real time.
bool runUntil(const std::function<bool()>& condition);
// Runs what is ready on the current loop now, without waiting.
void settle();

// Puts a manual clock on the current loop while it lives.
class ManualClockScope {
public:
    ManualClockScope();
    ~ManualClockScope();
    // Moves the clock in steps of one second, settling the loop after each.
    void advanceSeconds(int seconds);
    double now() const { return clock_->now(); }
    const std::shared_ptr<fnd::ManualClock>& clock() const { return clock_; }

private:
    std::shared_ptr<fnd::ManualClock> clock_ = std::make_shared<fnd::ManualClock>(1000.0);
    std::shared_ptr<fnd::Clock> previous_;
};

// What an RLHTTPRequest told its delegate, one line per message.
class RecordingRequestDelegate : public RLHTTPRequestDelegate {
public:
    struct Sent {
        uint64_t sent, total;
    };
    void httpRequestDidReceiveStatusCode(RLHTTPRequest& request, unsigned statusCode, const fnd::URL& url,
                                         const net::HTTPMessage& header) override;
    void httpRequestSentBytes(RLHTTPRequest& request, uint64_t sentBytes, uint64_t total) override;
    void httpRequestReceivedBytes(RLHTTPRequest& request, uint64_t receivedBytes, uint64_t expectedTotal) override;
    void httpRequestDidComplete(RLHTTPRequest& request) override;
    void httpRequestDidCancel(RLHTTPRequest& request) override;
    void httpRequestDidFailWithError(RLHTTPRequest& request, std::string_view error) override;

    bool ended() const { return completed + failures.size() + cancelled > 0; }

    std::vector<std::string> events;  // "status", "received", "complete", "cancel", "fail"
    unsigned status = 0;
    fnd::URL finalURL;
    std::vector<Sent> sent;
    std::vector<std::pair<uint64_t, uint64_t>> received;  // (bytes so far, expected total)
    int completed = 0, cancelled = 0;
    std::vector<std::string> failures;
    bool runningWhenEnded = true;
    double lastProgressAt = 0;  // the loop's clock at the last sent or received message
    std::function<void(RLHTTPRequest&)> onStatus, onComplete;
};

std::string text(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> bytes(const std::string& text);

// The response of the echoing path: what the server saw.
struct SeenRequest {
    std::string head;  // request line and fields, without the empty line
    std::string body;
    bool hasField(const std::string& line) const;
    bool hasFieldNamed(const std::string& name) const;
};
SeenRequest seenRequest(const std::vector<uint8_t>& response);

}  // namespace rlhttp_test
