#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/ManualClock.h"
#include "foundation/Thread.h"

#include <atomic>
#include <fstream>

using namespace wc_request_test;

namespace {

class WCHTTPRequestCancelTest : public WCHTTPRequestTest {
protected:
    void SetUp() override
    {
        WCHTTPRequestTest::SetUp();
        silent = testing_support::PythonResponder::start("silent");
    }

    // Waits until the silent server has the request's head.
    bool serverHasRequest()
    {
        return fnd::RunLoop::current().runUntil(
            [&] {
                std::ifstream file(silent->folder + "/requests");
                return file.peek() != std::ifstream::traits_type::eof();
            },
            20);
    }

    std::string silentURL() const { return "http://127.0.0.1:" + std::to_string(silent->port) + "/"; }

    std::unique_ptr<testing_support::PythonResponder> silent;
};

class FailureCounter final : public WCHTTPRequestDelegate {
public:
    void requestFailed(WCHTTPRequest& request) override { codes.push_back(request.error()->code); }
    std::vector<int64_t> codes;
};

TEST_F(WCHTTPRequestCancelTest, ACancelFromAnotherThreadEndsTheWaitAndOutlastsATimeOut)
{
    auto request = WCHTTPRequest::requestWithURL(url(silentURL()));
    auto failures = std::make_shared<FailureCounter>();
    request->setDelegate(failures);
    auto clock = std::make_shared<fnd::ManualClock>();
    WorkerRun run(request, clock);
    ASSERT_TRUE(serverHasRequest());
    request->cancel();
    ASSERT_TRUE(run.waitUntilDone()) << "the worker's wait ended";
    EXPECT_EQ(errorCode(*request), WCRequestCancelledErrorType);
    EXPECT_TRUE(request->isCancelled());

    clock->advance(60);
    request->checkRequestStatus();
    EXPECT_EQ(errorCode(*request), WCRequestCancelledErrorType) << "a later time-out changes nothing";
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return !failures->codes.empty(); }, 10));
    EXPECT_EQ(failures->codes, std::vector<int64_t>{WCRequestCancelledErrorType});
}

TEST_F(WCHTTPRequestCancelTest, AMainThreadCancelLeavesNoStopOnEitherLoop)
{
    auto request = WCHTTPRequest::requestWithURL(url(silentURL()));
    std::atomic<bool> workerMayGo{false};
    std::atomic<bool> workerSawCondition{false};
    std::atomic<bool> workerDone{false};
    auto worker = fnd::Thread::detach([&] {
        request->startSynchronous();
        // A stop left on this loop would end this wait at once.
        workerSawCondition = fnd::RunLoop::current().runUntil([&] { return workerMayGo.load(); }, 20);
        workerDone = true;
    });
    ASSERT_TRUE(serverHasRequest());
    request->cancel();
    EXPECT_EQ(errorCode(*request), WCRequestCancelledErrorType);

    auto& main = fnd::RunLoop::main();
    bool fired = false;
    main.performAfterDelay(0.05, [&] { fired = true; });
    EXPECT_TRUE(main.runUntil([&] { return fired; }, 10)) << "the main loop's wait was not cut short";
    workerMayGo = true;
    ASSERT_TRUE(main.runUntil([&] { return workerDone.load(); }, 20));
    worker->join();
    EXPECT_TRUE(workerSawCondition) << "the worker's next wait ran until its condition held";
}

TEST_F(WCHTTPRequestCancelTest, CancellingRightAfterTheStartIsCleanEveryTime)
{
    int cancelled = 0;
    for (int i = 0; i < 1000; ++i) {
        auto request = WCHTTPRequest::requestWithURL(url(httpURL("/connection")));
        std::atomic<bool> done{false};
        auto worker = fnd::Thread::detach([&] {
            request->startSynchronous();
            done = true;
        });
        request->cancel();
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return done.load(); }, 20)) << "run " << i;
        worker->join();
        ASSERT_TRUE(request->complete()) << "run " << i;
        const int64_t code = errorCode(*request);
        ASSERT_TRUE(code == 0 || code == WCRequestCancelledErrorType) << "run " << i << ": " << errorText(*request);
        cancelled += code == WCRequestCancelledErrorType;
    }
    EXPECT_GT(cancelled, 0);
    EXPECT_FALSE(WCHTTPRequest::isNetworkInUse()) << "every scheduled stream was counted off";
}

}  // namespace
