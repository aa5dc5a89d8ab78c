#pragma once

#include "webclient/WCHTTPRequest.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "network/Resolver.h"
#include "support/loopback/TestServers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wc_request_test {

// The servers the suite shares, started on first use, stopped at exit.
testing_support::NginxServer& nginx();
fnd::URL url(const std::string& text);
std::string httpURL(const std::string& path, const std::string& host = "127.0.0.1");
std::string httpsURL(const std::string& path, const std::string& host = "localhost");

// Every name is 127.0.0.1, as a test's hosts file would have it.
class LoopbackNames final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string&, int port) override
    {
        return std::vector<net::SocketAddress>{net::SocketAddress::ipv4("127.0.0.1", port)};
    }
};

// What the streams of a test did, in order: "open 2", "close 1", "read 1 65536", ...
class StreamLog {
public:
    void add(std::string line);
    std::vector<std::string> lines() const;
    // The proxies the streams were given, in order.
    std::vector<net::ProxyEntry> proxies() const;
    void addProxy(net::ProxyEntry proxy);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<net::ProxyEntry> proxies_;
};

// Platform streams with loopback names, each noting its calls in `log`
// when one is given.
WCReadStreamFactory loopbackStreams(std::shared_ptr<StreamLog> log = nullptr);

// A stream that fails with `error` once opened (as a TLS failure the
// platform reports would).
WCReadStreamFactory failingStreams(fnd::Error error);

// Each test starts with loopback streams, no system proxy, the test CA
// trusted, an empty pool and no session cookies.
class WCHTTPRequestTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A synchronous request run on a worker thread of its own; the test can
// reach that thread's loop (to move its clock and wake it) while it runs.
class WorkerRun {
public:
    explicit WorkerRun(std::shared_ptr<WCHTTPRequest> request, std::shared_ptr<fnd::Clock> clock = nullptr);
    ~WorkerRun();
    // The worker's loop, once the request has started on it.
    fnd::RunLoop& loop();
    // Returns once the worker's loop has run every turn that was due when
    // it was called (a task in the request's mode, twice).
    void settle();
    bool waitUntilDone(double timeoutSeconds = 20);

private:
    std::shared_ptr<WCHTTPRequest> request_;
    std::shared_ptr<fnd::Thread> thread_;
    std::mutex mutex_;
    std::shared_ptr<fnd::RunLoop> loop_;
    std::atomic<bool> done_{false};
};

std::string bodyOf(const WCHTTPRequest& request);
int64_t errorCode(const WCHTTPRequest& request);
std::string errorText(const WCHTTPRequest& request);

}  // namespace wc_request_test
