#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCNetworkQueue.h"

#include "foundation/ManualClock.h"
#include "foundation/Thread.h"
#include "support/loopback/LoopbackServer.h"

#include <atomic>
#include <fstream>
#include <functional>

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

// How the requests it hears from end, each with whether the request read as
// cancelled when its delegate heard of it: "finished", "failed 4, cancelled".
class CancelWitness final : public WCHTTPRequestDelegate {
public:
    void requestStarted(WCHTTPRequest&) override { started = true; }
    void requestFinished(WCHTTPRequest&) override { ends.push_back("finished"); }
    void requestFailed(WCHTTPRequest& request) override
    {
        ends.push_back("failed " + std::to_string(errorCode(request)) +
                       (request.isCancelled() ? ", cancelled" : ", not cancelled"));
    }
    bool started = false;
    std::vector<std::string> ends;
};

class WCHTTPRequestCancelledStateTest : public WCHTTPRequestTest {
protected:
    static bool waitFor(const std::function<bool()>& condition)
    {
        return fnd::RunLoop::current().runUntil(condition, 20);
    }

    std::shared_ptr<WCHTTPRequest> witnessedRequest(const std::string& address)
    {
        witness = std::make_shared<CancelWitness>();
        auto request = WCHTTPRequest::requestWithURL(url(address));
        request->setDelegate(witness);
        return request;
    }

    bool started() const
    {
        return waitFor([&] { return witness->started; });
    }

    std::shared_ptr<CancelWitness> witness;
};

// Wherever a request is when it is cancelled, it reads as cancelled from
// the moment its failure is reported on, and that failure comes once.
TEST_F(WCHTTPRequestCancelledStateTest, ACancelledRequestReadsAsCancelledWhenItsFailureIsHeard)
{
    // Puts the request where the case says and cancels it there; returns
    // what must live until the request has finished (its queue, its worker).
    using Canceller = std::function<std::shared_ptr<void>(const std::shared_ptr<WCHTTPRequest>&)>;
    // Runs it on the request thread and cancels it `times` times there.
    const auto cancelRunning = [this](int times) -> Canceller {
        return [this, times](const auto& request) -> std::shared_ptr<void> {
            request->startAsynchronous();
            EXPECT_TRUE(started());
            for (int cancel = 0; cancel < times; ++cancel)
                request->cancel();
            return nullptr;
        };
    };
    const std::vector<std::pair<std::string, Canceller>> cases = {
        {"running on the request thread", cancelRunning(1)},
        {"running, cancelled twice", cancelRunning(2)},
        {"running in a network queue that cancels all",
         [&](const auto& request) -> std::shared_ptr<void> {
             auto queue = WCNetworkQueue::queue();
             queue->addOperation(request);
             queue->go();
             EXPECT_TRUE(started());
             queue->cancelAllOperations();
             return queue;
         }},
        {"waiting in a suspended network queue that cancels all",
         [&](const auto& request) -> std::shared_ptr<void> {
             auto queue = WCNetworkQueue::queue();
             queue->addOperation(request);
             queue->cancelAllOperations();
             return queue;
         }},
        {"waiting in a running queue for a dependency that never ends",
         [&](const auto& request) -> std::shared_ptr<void> {
             auto queue = WCNetworkQueue::queue();
             request->addDependency(fnd::Operation::withBlock({}));
             queue->addOperation(request);
             queue->go();
             request->cancel();
             return queue;
         }},
        {"run synchronously on a worker, cancelled from the main thread",
         [&](const auto& request) -> std::shared_ptr<void> {
             auto run = std::make_shared<WorkerRun>(request);
             EXPECT_TRUE(started());
             request->cancel();
             return run;
         }},
    };
    for (const auto& [where, cancelIt] : cases) {
        SCOPED_TRACE(where);
        auto request = witnessedRequest(httpURL("/held"));
        auto keeper = cancelIt(request);
        EXPECT_TRUE(request->isCancelled()) << "as soon as the cancel returned";
        ASSERT_TRUE(waitFor([&] { return !witness->ends.empty(); }));
        keeper.reset();
        EXPECT_TRUE(waitFor([&] { return request->isFinished(); }));
        fnd::RunLoop::current().runOnce(0.05);
        EXPECT_EQ(witness->ends, std::vector<std::string>{"failed 4, cancelled"});
        EXPECT_TRUE(request->isCancelled()) << "and it stays so";
    }
}

// A request that ended on its own, failed or finished, is not cancelled
// afterwards: the cancel comes too late and changes nothing.
TEST_F(WCHTTPRequestCancelledStateTest, ARequestThatEndedOtherwiseStaysUncancelled)
{
    testing_support::RefusingLoopbackPort refusing;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/", "failed 1, not cancelled"},
        {httpURL("/connection"), "finished"},
    };
    for (const bool synchronous : {false, true})
        for (const auto& [address, end] : cases) {
            SCOPED_TRACE(address + (synchronous ? " synchronously" : " asynchronously"));
            auto request = witnessedRequest(address);
            if (synchronous)
                request->startSynchronous();
            else
                request->startAsynchronous();
            ASSERT_TRUE(waitFor([&] { return !witness->ends.empty() && request->isFinished(); }));
            const int64_t code = errorCode(*request);
            request->cancel();
            fnd::RunLoop::current().runOnce(0.05);
            EXPECT_FALSE(request->isCancelled());
            EXPECT_EQ(witness->ends, std::vector<std::string>{end}) << "the cancel reported nothing";
            EXPECT_EQ(errorCode(*request), code);
        }
}

}  // namespace
