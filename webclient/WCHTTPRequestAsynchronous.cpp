#include "webclient/WCHTTPRequest.h"

#include "foundation/OperationQueue.h"
#include "foundation/Thread.h"

#include <future>
#include <mutex>

namespace {

constexpr int kSharedRequestQueueWidth = 4;

// The request thread and its loop, made once and never ended. Kept on the
// heap for good: at exit a destructor would join a thread whose body never
// returns.
struct RequestThreadState {
    std::mutex mutex;
    std::shared_ptr<fnd::Thread> thread;
    std::shared_ptr<fnd::RunLoop> loop;
};

RequestThreadState& requestThreadState()
{
    static auto* state = new RequestThreadState;
    return *state;
}

}  // namespace

fnd::OperationQueue& WCHTTPRequest::sharedRequestQueue()
{
    // Never destroyed either: its destructor would wait, at exit, for
    // requests whose thread may already be past serving them.
    static auto* queue = [] {
        auto* made = new fnd::OperationQueue;
        made->setMaxConcurrentOperationCount(kSharedRequestQueueWidth);
        made->setName("WCHTTPRequest");
        return made;
    }();
    return *queue;
}

void WCHTTPRequest::startAsynchronous() { sharedRequestQueue().addOperation(self()); }

void WCHTTPRequest::start()
{
    // A start refused (a second one, or too early) leaves the state alone:
    // the request may be running, or finished, by now.
    if (!markExecuting())
        return;
    setInProgress(true);
    requestThreadLoop().post([keep = self()] { keep->runOnRequestThread(); });
}

void WCHTTPRequest::runOnRequestThread()
{
    {
        std::lock_guard lock(cancelledLock_);
        runLoop_ = fnd::RunLoop::current().shared_from_this();
    }
    main();
}

std::shared_ptr<fnd::Thread> WCHTTPRequest::requestThread()
{
    auto& state = requestThreadState();
    std::lock_guard lock(state.mutex);
    return state.thread;
}

std::shared_ptr<fnd::Thread> WCHTTPRequest::threadForRequest(const std::shared_ptr<WCHTTPRequest>&)
{
    auto& state = requestThreadState();
    // Held until the new thread has its loop: a second first caller waits
    // here and finds the thread made, and nobody posts to a loop not yet made.
    std::lock_guard lock(state.mutex);
    if (!state.thread) {
        auto loopMade = std::make_shared<std::promise<std::shared_ptr<fnd::RunLoop>>>();
        auto loop = loopMade->get_future();
        state.thread = fnd::Thread::detach(
            [loopMade] {
                loopMade->set_value(fnd::RunLoop::current().shared_from_this());
                runRequests();
            },
            "WCHTTPRequest");
        state.loop = loop.get();
    }
    return state.thread;
}

fnd::RunLoop& WCHTTPRequest::requestThreadLoop()
{
    threadForRequest(nullptr);
    auto& state = requestThreadState();
    std::lock_guard lock(state.mutex);
    return *state.loop;
}

void WCHTTPRequest::runRequests()
{
    // Nothing here stops this loop; should anything, it is turned again.
    auto& loop = fnd::RunLoop::current();
    for (;;)
        loop.run();
}
