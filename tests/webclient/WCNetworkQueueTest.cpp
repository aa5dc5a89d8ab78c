#include "WCHTTPRequestProgressTestSupport.h"
#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCNetworkQueue.h"

#include "foundation/Thread.h"
#include "support/LogCapture.h"
#include "support/loopback/ApacheServer.h"
#include "support/loopback/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <type_traits>

using namespace wc_request_test;

namespace {

// A queue made anywhere but in its shared_ptr would never hear its requests end.
static_assert(!std::is_default_constructible_v<WCNetworkQueue>, "queues are made by WCNetworkQueue::queue()");

// Notes what the queue sends it, in order, as "<what> <path>".
class QueueRecorder final : public WCHTTPRequestDelegate {
public:
    void requestStarted(WCHTTPRequest& request) override { note("started", request); }
    void requestReceivedResponseHeaders(WCHTTPRequest& request) override { note("headers", request); }
    void requestFinished(WCHTTPRequest& request) override { note("finished", request); }
    void requestFailed(WCHTTPRequest& request) override
    {
        note("failed", request);
        failureCodes.push_back(request.error() ? request.error()->code : 0);
    }
    // Notes how many requests had ended by then, and which ended last.
    void queueFinished(WCNetworkQueue& queue)
    {
        endedWhenQueueFinished = count("finished") + count("failed");
        for (auto event = events.rbegin(); event != events.rend() && lastEndWhenQueueFinished.empty(); ++event)
            if (event->rfind("finished ", 0) == 0 || event->rfind("failed ", 0) == 0)
                lastEndWhenQueueFinished = *event;
        events.push_back("queue finished " + std::to_string(queue.requestsCount()));
        ++queueFinishedCount;
    }
    void authenticationNeededForRequest(WCHTTPRequest& request) override
    {
        note("credentials", request);
        request.setUsername("user");
        request.setPassword("pass");
        request.retryUsingSuppliedCredentials();
    }
    bool respondsToAuthenticationNeededForRequest() const override { return answersCredentials; }

    // Every selector of the queue, sent to this recorder.
    void listenTo(WCNetworkQueue& queue)
    {
        queue.setRequestDidStartSelector(&WCHTTPRequestDelegate::requestStarted);
        queue.setRequestDidReceiveResponseHeadersSelector(&WCHTTPRequestDelegate::requestReceivedResponseHeaders);
        queue.setRequestDidFinishSelector(&WCHTTPRequestDelegate::requestFinished);
        queue.setRequestDidFailSelector(&WCHTTPRequestDelegate::requestFailed);
        queue.setQueueDidFinishSelector([](WCHTTPRequestDelegate& delegate, WCNetworkQueue& ended) {
            dynamic_cast<QueueRecorder&>(delegate).queueFinished(ended);
        });
    }
    // Events that are `what`, or begin with it and a space.
    size_t count(const std::string& what) const
    {
        return std::count_if(events.begin(), events.end(), [&](const std::string& event) {
            return event == what || event.rfind(what + " ", 0) == 0;
        });
    }

    bool answersCredentials = false;
    std::vector<std::string> events;
    std::vector<int64_t> failureCodes;
    int queueFinishedCount = 0;
    size_t endedWhenQueueFinished = 0;
    std::string lastEndWhenQueueFinished;
    bool allOnMainThread = true;

private:
    void note(const std::string& what, WCHTTPRequest& request)
    {
        allOnMainThread = allOnMainThread && fnd::Thread::isMainThread();
        events.push_back(what + " " + (request.url() ? request.url()->path() : std::string{}));
    }
};

// Drops the last reference to its queue from its own `main`, on the
// request thread, before it runs as usual.
class QueueDroppingRequest final : public WCHTTPRequest {
public:
    using WCHTTPRequest::WCHTTPRequest;
    void main() override
    {
        // Only once the owner has let go is this the last reference.
        ownerLetGo.wait(false);
        droppedLastOnRequestThread =
            fnd::Thread::current() == WCHTTPRequest::requestThread() && heldQueue.use_count() == 1;
        heldQueue.reset();
        WCHTTPRequest::main();
    }
    std::shared_ptr<WCNetworkQueue> heldQueue;
    std::atomic<bool> ownerLetGo{false};
    std::atomic<bool> droppedLastOnRequestThread{false};
};

// Owns its queue and lets it go as soon as a request fails, or once the
// queue has finished: an owner that forgets a batch as soon as it failed.
class QueueForgettingOwner final : public WCHTTPRequestDelegate {
public:
    explicit QueueForgettingOwner(bool forgetOnQueueFinished) : forgetOnQueueFinished_(forgetOnQueueFinished) {}
    void requestStarted(WCHTTPRequest&) override { ++started; }
    void requestFailed(WCHTTPRequest& request) override
    {
        failureCodes.push_back(request.error() ? request.error()->code : 0);
        if (!forgetOnQueueFinished_)
            queue.reset();
    }
    void queueFinished()
    {
        if (forgetOnQueueFinished_)
            queue.reset();
    }

    std::shared_ptr<WCNetworkQueue> queue = WCNetworkQueue::queue();
    int started = 0;
    std::vector<int64_t> failureCodes;

private:
    const bool forgetOnQueueFinished_;
};

// Ends the program when the main thread has not come back within `limit`:
// a thread deadlocked never returns to an assertion that could report it.
class MainThreadHangWatchdog {
public:
    MainThreadHangWatchdog(std::string what, std::chrono::seconds limit)
        : thread_([this, what = std::move(what), limit] {
              std::unique_lock lock(mutex_);
              if (returned_.wait_for(lock, limit, [&] { return done_; }))
                  return;
              std::fprintf(stderr, "watchdog: %s did not return within %lld s\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          })
    {
    }
    ~MainThreadHangWatchdog()
    {
        {
            std::lock_guard guard(mutex_);
            done_ = true;
        }
        returned_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable returned_;
    bool done_ = false;
    std::thread thread_;  // last: it uses the members above
};

class WCNetworkQueueTest : public WCHTTPRequestTest {
protected:
    void SetUp() override
    {
        WCHTTPRequestTest::SetUp();
        accessLogStart = accessLogSize();
        startAfresh();
    }

    // A new queue reporting to a recorder that has heard nothing yet.
    void startAfresh()
    {
        *recorder = QueueRecorder{};
        queue = WCNetworkQueue::queue();
        queue->setDelegate(recorder);
        recorder->listenTo(*queue);
    }

    // A file nginx serves under /files/ and /logged/.
    static void serve(const std::string& name, size_t size)
    {
        std::ofstream(nginx().root + "/" + name, std::ios::binary) << std::string(size, 'k');
    }
    static std::shared_ptr<WCHTTPRequest> request(const std::string& path)
    {
        return WCHTTPRequest::requestWithURL(url(httpURL(path)));
    }
    // A port the program keeps bound and never listens on, so no server
    // started meanwhile by a test alongside can take it.
    static const testing_support::RefusingLoopbackPort& refusingPort()
    {
        static const testing_support::RefusingLoopbackPort port;
        return port;
    }
    // A request to a loopback port nobody listens on: it fails at once.
    static std::shared_ptr<WCHTTPRequest> refusedRequest()
    {
        return WCHTTPRequest::requestWithURL(
            url("http://127.0.0.1:" + std::to_string(refusingPort().port()) + "/refused"));
    }
    bool waitForQueueFinished()
    {
        return fnd::RunLoop::current().runUntil([&] { return recorder->queueFinishedCount > 0; }, 20);
    }

    // How much nginx had logged when the test began: nginx's log outlives
    // a test, and a test repeated sends the same paths again.
    static std::uintmax_t accessLogSize()
    {
        std::error_code missing;
        const auto size = std::filesystem::file_size(nginx().accessLog, missing);
        return missing ? 0 : size;
    }
    // What nginx saw, since the test began, of the requests under /logged/
    // whose path holds `name` ("<method> <path>"), once it has noted
    // `expected` of them.
    std::vector<std::string> loggedRequests(const std::string& name, size_t expected) const
    {
        std::vector<std::string> seen;
        fnd::RunLoop::current().runUntil(
            [&] {
                seen.clear();
                std::ifstream log(nginx().accessLog);
                log.seekg(static_cast<std::streamoff>(accessLogStart));
                for (std::string line; std::getline(log, line);) {
                    std::istringstream fields(line);
                    std::string method, path;
                    if (fields >> method >> path && path.find(name) != std::string::npos)
                        seen.push_back(method + " " + path);
                }
                return seen.size() >= expected;
            },
            20);
        return seen;
    }
    // Runs what the workers have posted to the main loop so far.
    static bool drainMainLoop()
    {
        bool drained = false;
        fnd::RunLoop::main().post([&] { drained = true; });
        return fnd::RunLoop::current().runUntil([&] { return drained; }, 20);
    }

    std::shared_ptr<QueueRecorder> recorder = std::make_shared<QueueRecorder>();
    std::shared_ptr<WCNetworkQueue> queue;
    std::uintmax_t accessLogStart = 0;
};

TEST_F(WCNetworkQueueTest, WithoutAccurateProgressEachRequestCountsAsOneUnit)
{
    serve("unit", 700);
    auto download = std::make_shared<ProgressLog>("download");
    queue->setDownloadProgressDelegate(download);
    std::vector<std::shared_ptr<WCHTTPRequest>> requests;
    for (int i = 0; i < 3; ++i) {
        requests.push_back(request("/files/unit"));
        queue->addOperation(requests.back());
    }
    EXPECT_EQ(queue->requestsCount(), 3);
    EXPECT_EQ(queue->totalBytesToDownload(), 3u);
    EXPECT_EQ(queue->totalBytesToUpload(), 3u);
    EXPECT_TRUE(queue->isSuspended()) << "nothing runs before go";

    queue->go();
    ASSERT_TRUE(waitForQueueFinished());
    EXPECT_EQ(recorder->count("started"), 3u);
    EXPECT_EQ(recorder->count("finished"), 3u);
    EXPECT_EQ(recorder->queueFinishedCount, 1);
    EXPECT_EQ(recorder->endedWhenQueueFinished, 3u) << "the queue's end comes after every request's";
    EXPECT_TRUE(recorder->allOnMainThread);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 3u);
    EXPECT_FLOAT_EQ(download->lastProgress(), 1.0f);

    requests.front()->waitUntilFinished();
    queue->addOperation(requests.front());
    EXPECT_EQ(queue->requestsCount(), 0) << "a finished request is not run again, nor counted";
    EXPECT_EQ(queue->totalBytesToDownload(), 3u);
}

// A request is counted once however often it is added, and one that runs
// elsewhere is not taken: counted, either would keep the queue from finishing.
TEST_F(WCNetworkQueueTest, ARequestAlreadyAddedRunningOrEndedIsNotCounted)
{
    serve("twice", 10);
    auto twice = request("/files/twice");
    queue->addOperation(twice);
    queue->addOperation(twice);
    auto elsewhere = request("/held");
    elsewhere->startAsynchronous();
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return elsewhere->isExecuting(); }, 20));
    queue->addOperation(elsewhere);
    auto cancelledBefore = request("/files/twice");
    cancelledBefore->cancel();
    queue->addOperation(cancelledBefore);
    EXPECT_EQ(queue->requestsCount(), 1);
    EXPECT_EQ(queue->operationCount(), 1u);
    EXPECT_EQ(queue->totalBytesToDownload(), 1u);

    queue->go();
    ASSERT_TRUE(waitForQueueFinished());
    elsewhere->cancel();
    ASSERT_TRUE(drainMainLoop());
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"started /files/twice", "headers /files/twice", "finished /files/twice",
                                        "queue finished 0"}));
}

// With accurate progress a GET added while the queue waits first asks for
// its size with a HEAD request, which runs ahead of it and is not counted;
// once the queue runs, a GET goes alone and announces its own size.
TEST_F(WCNetworkQueueTest, AccurateProgressSendsAHEADFirstOnlyBeforeGo)
{
    const std::string before = "sized-before";
    const std::string after = "sized-after";
    serve(before, 1200);
    serve(after, 300);
    queue->setShowAccurateProgress(true);
    auto download = std::make_shared<ProgressLog>("download");
    queue->setDownloadProgressDelegate(download);
    queue->addOperation(request("/logged/" + before));
    EXPECT_EQ(queue->operationCount(), 2u);
    EXPECT_EQ(queue->requestsCount(), 1) << "the HEAD request is not counted";
    queue->go();
    ASSERT_TRUE(waitForQueueFinished());
    EXPECT_EQ(loggedRequests(before, 2), (std::vector<std::string>{"HEAD /logged/" + before, "GET /logged/" + before}));
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"started /logged/" + before, "headers /logged/" + before,
                                        "finished /logged/" + before, "queue finished 0"}))
        << "the HEAD request reports nothing of its own";
    EXPECT_EQ(queue->totalBytesToDownload(), 1200u) << "announced by the HEAD request, once";
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 1200u);
    EXPECT_FLOAT_EQ(download->lastProgress(), 1.0f);

    recorder->queueFinishedCount = 0;
    queue->addOperation(request("/logged/" + after));
    ASSERT_TRUE(waitForQueueFinished());
    EXPECT_EQ(loggedRequests(after, 1), std::vector<std::string>{"GET /logged/" + after});
    EXPECT_EQ(queue->totalBytesToDownload(), 1500u);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 1500u);
}

// A request added once the queue runs is counted like the others: the queue
// ends once, after the last of them, not when the first count reaches 0.
TEST_F(WCNetworkQueueTest, ARequestAddedWhileTheQueueRunsEndsItOnceAfterAll)
{
    serve("late", 10);
    queue->setShouldCancelAllRequestsOnFailure(false);
    auto held = request("/held");
    queue->addOperation(held);
    queue->go();
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return recorder->count("started /held") == 1; }, 20));
    queue->addOperation(request("/files/late"));
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return recorder->count("finished /files/late") == 1; }, 20));
    EXPECT_EQ(recorder->queueFinishedCount, 0) << "the held request still runs";

    held->cancel();
    ASSERT_TRUE(waitForQueueFinished());
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(drainMainLoop());
    EXPECT_EQ(recorder->queueFinishedCount, 1);
    EXPECT_EQ(recorder->endedWhenQueueFinished, 2u);
    EXPECT_EQ(recorder->lastEndWhenQueueFinished, "failed /held");
}

TEST_F(WCNetworkQueueTest, TheFailureOfOneCancelsTheOthersEachFailingOnce)
{
    queue->addOperation(request("/held"));
    queue->addOperation(request("/held"));
    queue->addOperation(refusedRequest());
    queue->go();
    ASSERT_TRUE(waitForQueueFinished());
    SCOPED_TRACE(::testing::PrintToString(recorder->events));
    EXPECT_EQ(recorder->count("failed"), 3u);
    EXPECT_EQ(recorder->count("failed /held"), 2u);
    EXPECT_EQ(std::count(recorder->failureCodes.begin(), recorder->failureCodes.end(), WCRequestCancelledErrorType), 2)
        << "the held requests were cancelled";
    EXPECT_EQ(recorder->queueFinishedCount, 1);
    EXPECT_EQ(recorder->endedWhenQueueFinished, 3u);
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(drainMainLoop());
    EXPECT_EQ(recorder->count("failed"), 3u) << "a cancelled request reports its failure once";
}

// A GET cancelled while its HEAD request waits fails once: the queue then
// cancels the rest, the HEAD request too, which has no failure of its own to
// report. The other GET fails once, and the queue ends after both.
TEST_F(WCNetworkQueueTest, AGETCancelledWhileItsHEADRequestWaitsFailsOnce)
{
    queue->setShowAccurateProgress(true);
    auto cancelled = request("/files/cancelled");
    auto other = request("/files/other");
    queue->addOperation(cancelled);
    queue->addOperation(other);
    ASSERT_EQ(queue->operationCount(), 4u) << "each GET waits for its HEAD request";
    cancelled->cancel();
    queue->go();
    ASSERT_TRUE(waitForQueueFinished());
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(drainMainLoop());
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"failed /files/cancelled", "failed /files/other", "queue finished 0"}));
    EXPECT_EQ(queue->requestsCount(), 0);
}

// Without cancelling on failure, whichever request ends last, failed or
// finished, ends the queue. A dependency fixes which one that is.
TEST_F(WCNetworkQueueTest, WithoutCancellingTheLastRequestToEndFinishesTheQueue)
{
    serve("last", 10);
    for (bool failingLast : {false, true}) {
        SCOPED_TRACE(failingLast ? "the failing request ends last" : "the finishing request ends last");
        startAfresh();
        queue->setShouldCancelAllRequestsOnFailure(false);
        auto failing = refusedRequest();
        auto finishing = request("/files/last");
        auto& first = failingLast ? finishing : failing;
        auto& second = failingLast ? failing : finishing;
        second->addDependency(first);
        queue->addOperation(second);
        queue->addOperation(first);
        queue->go();
        ASSERT_TRUE(waitForQueueFinished());
        const std::string lastEnd = failingLast ? "failed /refused" : "finished /files/last";
        EXPECT_EQ(recorder->lastEndWhenQueueFinished, lastEnd);
        EXPECT_EQ(recorder->endedWhenQueueFinished, 2u);
        EXPECT_EQ(recorder->count("failed"), 1u);
        EXPECT_EQ(recorder->count("finished"), 1u) << "the failure cancelled nothing";
    }
}

// Destroying a queue waits for its requests, which need the request thread:
// a queue whose last reference drops there goes on the main thread instead,
// and the request thread carries on.
TEST_F(WCNetworkQueueTest, AQueueReleasedOnTheRequestThreadDoesNotStopIt)
{
    serve("dropping", 10);
    auto dropping = std::make_shared<QueueDroppingRequest>(url(httpURL("/files/dropping")));
    dropping->heldQueue = queue;
    queue->addOperation(dropping);
    // Cancelled by the queue's destruction, waiting or running: a cancelled
    // request that never started still has to start, there, to finish.
    auto waiting = request("/held");
    waiting->addDependency(dropping);
    queue->addOperation(waiting);
    std::weak_ptr<WCNetworkQueue> released = queue;
    queue->go();
    queue.reset();
    dropping->ownerLetGo = true;
    dropping->ownerLetGo.notify_one();
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return dropping->isFinished(); }, 20))
        << "the request thread is stuck destroying the queue";
    EXPECT_TRUE(dropping->droppedLastOnRequestThread);
    EXPECT_TRUE(released.expired());
    waiting->waitUntilFinished();
    ASSERT_TRUE(waiting->error());
    EXPECT_EQ(waiting->error()->code, WCRequestCancelledErrorType);
}

// A cancel made on the main thread reports the failure there and then, and
// the owner may forget the queue right in that callback (or in the queue's
// end that follows it). Destroying the queue then and there would wait for
// the very request whose cancel has not yet finished it: the main thread
// would hang, running or queued.
TEST_F(WCNetworkQueueTest, AnOwnerMayForgetItsQueueWhenAMainThreadCancelFailsARequest)
{
    struct Case {
        bool running;
        bool forgetOnQueueFinished;
        const char* what;
    };
    for (const Case& scenario : {
             Case{true, false, "running request, queue forgotten on its failure"},
             Case{false, false, "queued request, queue forgotten on its failure"},
             Case{true, true, "running request, queue forgotten when it finishes"},
             Case{false, true, "queued request, queue forgotten when it finishes"},
         }) {
        SCOPED_TRACE(scenario.what);
        auto owner = std::make_shared<QueueForgettingOwner>(scenario.forgetOnQueueFinished);
        owner->queue->setDelegate(owner);
        owner->queue->setRequestDidStartSelector(&WCHTTPRequestDelegate::requestStarted);
        owner->queue->setRequestDidFailSelector(&WCHTTPRequestDelegate::requestFailed);
        owner->queue->setQueueDidFinishSelector([](WCHTTPRequestDelegate& delegate, WCNetworkQueue&) {
            dynamic_cast<QueueForgettingOwner&>(delegate).queueFinished();
        });
        auto held = request("/held");
        owner->queue->addOperation(held);
        const std::weak_ptr<WCNetworkQueue> released = owner->queue;
        if (scenario.running) {
            owner->queue->go();
            ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return owner->started == 1; }, 20));
        }
        {
            MainThreadHangWatchdog watchdog(std::string("cancelling a ") + scenario.what, std::chrono::seconds(30));
            held->cancel();
            EXPECT_FALSE(owner->queue) << "the owner let go in the callback";
            // Its requests stop reporting to it at once; it is destroyed on a
            // later turn, which finishes a request it still held.
            EXPECT_TRUE(released.expired());
            ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return held->isFinished(); }, 20));
        }
        EXPECT_EQ(owner->failureCodes, std::vector<int64_t>{WCRequestCancelledErrorType});
        EXPECT_TRUE(held->isFinished());
    }
}

// Added on the main thread the failure is reported at once; added on a
// worker it is posted to the main thread. Either way it is counted as ended.
TEST_F(WCNetworkQueueTest, ARequestWhoseBodyCannotBeBuiltEndsAsFailed)
{
    for (bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "added on a worker thread" : "added on the main thread");
        startAfresh();
        queue->setShowAccurateProgress(true);
        auto broken = request("/echo");
        broken->setPostBodyFilePath(nginx().root + "/no-such-body");
        if (onWorker) {
            auto adder = fnd::Thread::create([&] { queue->addOperation(broken); }, "adder");
            ASSERT_TRUE(adder->start());
            adder->join();
        } else {
            queue->addOperation(broken);
        }
        queue->go();
        ASSERT_TRUE(waitForQueueFinished());
        EXPECT_EQ(recorder->failureCodes, std::vector<int64_t>{WCFileManagementError});
        EXPECT_EQ(recorder->queueFinishedCount, 1);
        queue->waitUntilAllOperationsAreFinished();
    }
}

TEST_F(WCNetworkQueueTest, OnlyRequestsAreTakenAnythingElseIsLoggedAndNeverRun)
{
    auto ran = std::make_shared<std::atomic<int>>(0);
    testing_support::LogCapture log;
    for (auto add : std::vector<std::function<void()>>{
             [&] { queue->addOperation(fnd::Operation::withBlock([ran] { ++*ran; })); },
             [&] { queue->addOperationWithBlock([ran] { ++*ran; }); },
         })
        add();
    EXPECT_EQ(log.count("AttemptToAddInvalidRequest: Attempted to add an object that was not an WCHTTPRequest to an "
                        "WCNetworkQueue"),
              2u)
        << log.text();
    EXPECT_EQ(queue->operationCount(), 0u) << "neither was taken";
    queue->go();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(*ran, 0);
    queue->addHEADOperation(fnd::Operation::withBlock([] {}));
    queue->addHEADOperation(request("/files/no-main-request"));
    EXPECT_EQ(queue->operationCount(), 0u) << "a HEAD request is one made for a main request";
    EXPECT_EQ(queue->requestsCount(), 0);
    EXPECT_EQ(queue->totalBytesToDownload(), 0u);
}

// A request without a delegate asks its queue for credentials only when the
// queue's delegate can give them; otherwise the challenge fails the request.
TEST_F(WCNetworkQueueTest, ItTakesCredentialMessagesOnlyWhenItsDelegateDoes)
{
    static auto apache = testing_support::ApacheServer::start("user", "pass");
    const std::string protectedURL = "http://127.0.0.1:" + std::to_string(apache->port) + "/basic/ok.txt";
    for (bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "the delegate answers" : "the delegate does not answer");
        startAfresh();
        recorder->answersCredentials = answers;
        EXPECT_EQ(queue->respondsToAuthenticationNeededForRequest(), answers);
        EXPECT_FALSE(queue->respondsToProxyAuthenticationNeededForRequest()) << "the proxy message is asked apart";
        auto challenged = WCHTTPRequest::requestWithURL(url(protectedURL));
        challenged->setUseSessionPersistence(false);
        queue->addOperation(challenged);
        queue->go();
        ASSERT_TRUE(waitForQueueFinished());
        EXPECT_EQ(recorder->count("credentials"), answers ? 1u : 0u);
        if (answers) {
            EXPECT_EQ(recorder->count("finished"), 1u);
            EXPECT_EQ(bodyOf(*challenged), "ok");
        } else {
            EXPECT_EQ(recorder->failureCodes, std::vector<int64_t>{WCAuthenticationErrorType});
        }
    }
    queue->setDelegate({});
    EXPECT_FALSE(queue->respondsToAuthenticationNeededForRequest()) << "no delegate, no credentials";
}

TEST_F(WCNetworkQueueTest, ProgressReceiversStartAtZeroAndGetFractionsOfTheSums)
{
    auto upload = std::make_shared<ProgressLog>("upload");
    auto download = std::make_shared<ProgressLog>("download");
    queue->setUploadProgressDelegate(upload);
    queue->setDownloadProgressDelegate(download);
    EXPECT_EQ(upload->lastProgress(), 0.0f) << "set to 0 when given";
    EXPECT_EQ(download->lastProgress(), 0.0f);

    auto any = request("/files/any");
    queue->requestIncrementDownloadSizeBy(*any, 400);
    queue->requestDidReceiveBytes(*any, 100);
    EXPECT_FLOAT_EQ(download->lastProgress(), 0.25f);
    queue->requestIncrementUploadSizeBy(*any, 200);
    queue->requestDidSendBytes(*any, 150);
    queue->requestDidSendBytes(*any, -150);  // a retried attempt takes back what it sent
    EXPECT_EQ(upload->lastProgress(), 0.0f);
    queue->cancelAllOperations();
    EXPECT_EQ(queue->totalBytesToDownload(), 0u);
    queue->requestDidSendBytes(*any, -10);  // a late report after the counters were cleared
    EXPECT_EQ(upload->lastProgress(), 0.0f) << "a receiver only ever gets 0 to 1";
}

TEST_F(WCNetworkQueueTest, ResetCopyAndDestructionOfAQueue)
{
    auto upload = std::make_shared<ProgressLog>("upload");
    queue->setUploadProgressDelegate(upload);
    queue->setShouldCancelAllRequestsOnFailure(false);
    queue->setShowAccurateProgress(true);
    queue->setUserInfo(fnd::Value::dictionary({{"owner", fnd::Value("test")}}));

    auto copy = queue->copyWithZone();
    EXPECT_EQ(copy->delegate().lock(), recorder);
    EXPECT_TRUE(copy->requestDidStartSelector() && copy->requestDidFinishSelector() && copy->requestDidFailSelector() &&
                copy->queueDidFinishSelector());
    EXPECT_FALSE(copy->requestDidReceiveResponseHeadersSelector()) << "the response-headers selector stays behind";
    EXPECT_EQ(copy->uploadProgressDelegate().lock(), upload);
    EXPECT_FALSE(copy->shouldCancelAllRequestsOnFailure());
    EXPECT_TRUE(copy->showAccurateProgress());
    EXPECT_EQ(copy->userInfo(), queue->userInfo());
    EXPECT_TRUE(copy->isSuspended());
    EXPECT_EQ(copy->maxConcurrentOperationCount(), 4);

    auto waiting = request("/files/never");
    copy->addOperation(waiting);
    copy.reset();
    EXPECT_TRUE(waiting->isCancelled()) << "a destroyed queue cancels what it holds";
    EXPECT_TRUE(waiting->queue().expired()) << "and the request reports to it no more";
    EXPECT_EQ(recorder->count("failed"), 0u) << "the copy's delegate hears nothing of it";

    auto cancelled = request("/files/never");
    queue->addOperation(cancelled);
    queue->reset();
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_FALSE(queue->delegate().lock());
    EXPECT_FALSE(queue->uploadProgressDelegate().lock());
    EXPECT_FALSE(queue->downloadProgressDelegate().lock());
    EXPECT_FALSE(queue->requestDidStartSelector() || queue->requestDidReceiveResponseHeadersSelector() ||
                 queue->requestDidFinishSelector() || queue->requestDidFailSelector() ||
                 queue->queueDidFinishSelector());
}

}  // namespace
