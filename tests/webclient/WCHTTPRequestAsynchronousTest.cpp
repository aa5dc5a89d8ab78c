#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/OperationQueue.h"
#include "foundation/Thread.h"
#include "support/loopback/ApacheServer.h"

#include <algorithm>
#include <latch>
#include <map>
#include <thread>

using namespace wc_request_test;

namespace {

// Notes where and how often its `main` ran.
class MainNotingRequest final : public WCHTTPRequest {
public:
    using WCHTTPRequest::WCHTTPRequest;
    void main() override
    {
        ++mainRuns;
        ranOnRequestThread = fnd::Thread::current() == WCHTTPRequest::requestThread();
        WCHTTPRequest::main();
    }
    std::atomic<int> mainRuns{0};
    std::atomic<bool> ranOnRequestThread{false};
};

std::shared_ptr<MainNotingRequest> notingRequest(const std::string& address)
{
    return std::make_shared<MainNotingRequest>(url(address));
}

// What the delegate heard, in order ("started", "finished", "failed 4"),
// and whether all of it came on the main thread.
class CallbackLog final : public WCHTTPRequestDelegate {
public:
    void requestStarted(WCHTTPRequest& request) override { note(request, "started"); }
    void requestFinished(WCHTTPRequest& request) override { note(request, "finished"); }
    void requestFailed(WCHTTPRequest& request) override
    {
        note(request, "failed " + std::to_string(request.error()->code));
    }
    std::vector<std::string> of(const WCHTTPRequest& request) const
    {
        std::lock_guard guard(mutex_);
        auto found = events_.find(&request);
        return found == events_.end() ? std::vector<std::string>{} : found->second;
    }
    bool ended(const WCHTTPRequest& request) const
    {
        auto events = of(request);
        return !events.empty() && (events.back() == "finished" || events.back().starts_with("failed"));
    }
    bool allOnMainThread() const { return allOnMainThread_; }

    // Challenges are answered by the test.
    void authenticationNeededForRequest(WCHTTPRequest& request) override { note(request, "asked"); }
    bool respondsToAuthenticationNeededForRequest() const override { return true; }

private:
    void note(const WCHTTPRequest& request, std::string event)
    {
        if (!fnd::Thread::isMainThread())
            allOnMainThread_ = false;
        std::lock_guard guard(mutex_);
        events_[&request].push_back(std::move(event));
    }
    mutable std::mutex mutex_;
    std::map<const WCHTTPRequest*, std::vector<std::string>> events_;
    std::atomic<bool> allOnMainThread_{true};
};

// The queue's view of requests, in the order it happened, from whichever
// thread made each change: "run 1", "stop 1", "end 1".
class QueueLog {
public:
    void watch(WCHTTPRequest& request, int number)
    {
        request.addObserver([this, number](fnd::Operation& operation, std::string_view key) {
            std::lock_guard guard(mutex_);
            if (key == fnd::Operation::kIsExecutingKey)
                lines_.push_back((operation.isExecuting() ? "run " : "stop ") + std::to_string(number));
            else if (key == fnd::Operation::kIsFinishedKey)
                lines_.push_back("end " + std::to_string(number));
        });
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard guard(mutex_);
        return lines_;
    }
    bool has(const std::string& line) const
    {
        auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    size_t position(const std::string& line) const
    {
        auto all = lines();
        return static_cast<size_t>(std::find(all.begin(), all.end(), line) - all.begin());
    }
    // The most requests that ran at once.
    int mostRunning() const
    {
        int running = 0, most = 0;
        for (const auto& line : lines()) {
            running += line.starts_with("run ") ? 1 : line.starts_with("stop ") ? -1 : 0;
            most = std::max(most, running);
        }
        return most;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class WCHTTPRequestAsynchronousTest : public WCHTTPRequestTest {
protected:
    void SetUp() override
    {
        WCHTTPRequestTest::SetUp();
        callbacks = std::make_shared<CallbackLog>();
    }

    void TearDown() override
    {
        WCHTTPRequest::sharedRequestQueue().cancelAllOperations();
        EXPECT_TRUE(waitFor([] { return WCHTTPRequest::sharedRequestQueue().operationCount() == 0; }))
            << "every request left the queue";
        WCHTTPRequestTest::TearDown();
    }

    // Turns the main loop (where the callbacks come) until `condition` holds.
    static bool waitFor(const std::function<bool()>& condition)
    {
        return fnd::RunLoop::current().runUntil(condition, 20);
    }

    // A request the silent responder never answers, with a time-out far
    // beyond the test.
    std::shared_ptr<MainNotingRequest> heldRequest()
    {
        if (!silent)
            silent = testing_support::PythonResponder::start("silent");
        auto request = notingRequest("http://127.0.0.1:" + std::to_string(silent->port) + "/");
        request->setTimeOutSeconds(600);
        return request;
    }

    // Starts `count` held requests (numbered from 1) and waits until all run.
    std::vector<std::shared_ptr<MainNotingRequest>> startHeldRequests(int count)
    {
        std::vector<std::shared_ptr<MainNotingRequest>> held;
        for (int i = 1; i <= count; ++i) {
            held.push_back(heldRequest());
            queueLog.watch(*held.back(), i);
            held.back()->startAsynchronous();
        }
        EXPECT_TRUE(waitFor([&] { return queueLog.mostRunning() == count; })) << "the held requests run";
        return held;
    }

    std::shared_ptr<CallbackLog> callbacks;
    QueueLog queueLog;
    std::unique_ptr<testing_support::PythonResponder> silent;
};

TEST_F(WCHTTPRequestAsynchronousTest, RequestsRunOnTheRequestThreadAndCallBackOnTheMainThread)
{
    auto first = notingRequest(httpURL("/sleep"));
    auto second = notingRequest(httpURL("/redirect/302"));  // its second attempt runs there too
    for (const auto& request : {first, second}) {
        request->setDelegate(callbacks);
        request->startAsynchronous();
    }
    ASSERT_TRUE(waitFor([&] { return callbacks->ended(*first) && callbacks->ended(*second); }));

    auto thread = WCHTTPRequest::requestThread();
    ASSERT_TRUE(thread);
    EXPECT_FALSE(thread->isMain());
    EXPECT_EQ(callbacks->of(*first), (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(callbacks->of(*second), (std::vector<std::string>{"started", "started", "finished"}));
    for (const auto& request : {first, second}) {
        EXPECT_TRUE(request->ranOnRequestThread);
        EXPECT_EQ(request->responseStatusCode(), 200);
        // Success is posted to the main thread before the request thread
        // marks the operation finished.
        EXPECT_TRUE(waitFor([&] { return request->isFinished() && !request->isExecuting(); }));
    }
    EXPECT_EQ(bodyOf(*first), "slept\n");
    EXPECT_TRUE(callbacks->allOnMainThread());

    // The thread serves on after its requests finished.
    auto third = notingRequest(httpURL("/connection"));
    third->setDelegate(callbacks);
    third->startAsynchronous();
    ASSERT_TRUE(waitFor([&] { return callbacks->ended(*third); }));
    EXPECT_EQ(callbacks->of(*third), (std::vector<std::string>{"started", "finished"}));
    EXPECT_TRUE(third->ranOnRequestThread);
    EXPECT_EQ(WCHTTPRequest::requestThread(), thread);
}

TEST_F(WCHTTPRequestAsynchronousTest, AFifthRequestWaitsUntilOneOfFourFinishes)
{
    auto held = startHeldRequests(3);
    auto sleeper = notingRequest(httpURL("/sleep"));
    auto fifth = notingRequest(httpURL("/connection"));
    queueLog.watch(*sleeper, 4);
    queueLog.watch(*fifth, 5);
    for (const auto& request : {sleeper, fifth}) {
        request->setDelegate(callbacks);
        request->startAsynchronous();
    }
    ASSERT_TRUE(waitFor([&] { return callbacks->ended(*fifth); }));

    EXPECT_EQ(callbacks->of(*sleeper), (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(callbacks->of(*fifth), (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(queueLog.mostRunning(), 4) << testing::PrintToString(queueLog.lines());
    EXPECT_LT(queueLog.position("end 4"), queueLog.position("run 5"))
        << "the fifth started only once the one held by the server's sleep finished: "
        << testing::PrintToString(queueLog.lines());
    for (const auto& request : held)
        EXPECT_TRUE(request->isExecuting()) << "the three others are still held";
}

TEST_F(WCHTTPRequestAsynchronousTest, AQueuedRequestCancelledBeforeItStartsFailsAndIsOnlyMarkedFinished)
{
    auto held = startHeldRequests(4);
    auto queued = notingRequest(httpURL("/connection"));
    queued->setDelegate(callbacks);
    queueLog.watch(*queued, 5);
    queued->startAsynchronous();
    queued->cancel();
    ASSERT_TRUE(waitFor([&] { return callbacks->ended(*queued); }));
    EXPECT_EQ(callbacks->of(*queued), (std::vector<std::string>{"failed 4"}));
    EXPECT_EQ(queued->mainRuns, 0) << "still waiting in the queue";
    EXPECT_FALSE(queued->isFinished()) << "complete, but what depends on it waits until the queue ends it";
    EXPECT_EQ(WCHTTPRequest::sharedRequestQueue().operationCount(), 5u);

    held.front()->cancel();
    ASSERT_TRUE(waitFor([&] { return queueLog.has("end 5"); })) << testing::PrintToString(queueLog.lines());
    EXPECT_EQ(queued->mainRuns, 1);
    EXPECT_TRUE(queued->isFinished());
    EXPECT_TRUE(queued->ranOnRequestThread) << "the queue started it, and its main ran on the request thread";
    EXPECT_LT(queueLog.position("run 5"), queueLog.position("end 5"));
    EXPECT_EQ(queued->responseStatusCode(), 0) << "nothing was sent";
    EXPECT_EQ(errorCode(*queued), WCRequestCancelledErrorType);
    fnd::RunLoop::current().runOnce();
    EXPECT_EQ(callbacks->of(*queued), (std::vector<std::string>{"failed 4"})) << "the failure is reported once";
}

TEST_F(WCHTTPRequestAsynchronousTest, ARequestWaitingForCredentialsIsNotFinishedAndResumesOnTheRequestThread)
{
    auto apache = testing_support::ApacheServer::start("user", "pass");
    ASSERT_TRUE(apache);
    auto request = notingRequest("http://127.0.0.1:" + std::to_string(apache->port) + "/basic/ok.txt");
    request->setUsername("user");
    request->setPassword("wrong");
    request->setUseSessionPersistence(false);
    request->setDelegate(callbacks);
    queueLog.watch(*request, 1);
    std::atomic<bool> finishedOnRequestThread{false};
    request->addObserver([&](fnd::Operation&, std::string_view key) {
        if (key == fnd::Operation::kIsFinishedKey)
            finishedOnRequestThread = fnd::Thread::current() == WCHTTPRequest::requestThread();
    });
    request->startAsynchronous();
    ASSERT_TRUE(waitFor([&] { return request->isWaitingForCredentials(); }));
    EXPECT_TRUE(request->complete()) << "the refused attempt is over";
    EXPECT_FALSE(request->isFinished()) << "but the request waits for its answer";
    EXPECT_FALSE(queueLog.has("end 1"));
    EXPECT_EQ(WCHTTPRequest::sharedRequestQueue().operationCount(), 1u);

    request->setPassword("pass");
    request->retryUsingSuppliedCredentials();
    ASSERT_TRUE(waitFor([&] { return callbacks->ended(*request); }));
    auto events = callbacks->of(*request);
    EXPECT_EQ(std::count(events.begin(), events.end(), "asked"), 1);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"asked", "started", "finished"}))
        << "the answer started the next attempt";
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(bodyOf(*request), "ok");
    EXPECT_TRUE(waitFor([&] { return request->isFinished(); }));
    EXPECT_TRUE(waitFor([&] { return queueLog.has("end 1"); }));
    EXPECT_TRUE(finishedOnRequestThread) << "the answer was served on the request thread, where the attempt runs";
}

// A suite of its own: ctest runs a suite to a process, so these are the
// process's first calls.
class WCHTTPRequestThreadStartTest : public WCHTTPRequestAsynchronousTest {};

TEST_F(WCHTTPRequestThreadStartTest, TwoFirstCallsFromTwoThreadsMakeOneRequestThread)
{
    if (WCHTTPRequest::requestThread())
        GTEST_SKIP() << "the request thread was made by an earlier test of this process: run this test alone";
    std::latch together(2);
    std::shared_ptr<fnd::Thread> seen[2];
    std::vector<std::thread> callers;
    for (auto& result : seen)
        callers.emplace_back([&together, &result] {
            auto request = WCHTTPRequest::requestWithURL(url("http://127.0.0.1/"));
            together.arrive_and_wait();
            result = WCHTTPRequest::threadForRequest(request);
        });
    for (auto& caller : callers)
        caller.join();
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(WCHTTPRequest::requestThread(), seen[0]);
    EXPECT_TRUE(seen[0]->isExecuting());
}

}  // namespace
