#include "NetworkTestSupport.h"

#include "foundation/ManualClock.h"
#include "foundation/Thread.h"
#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace network_test;

namespace {

// A resolver that blocks until the test lets it go.
class StallingResolver final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string&, int port) override
    {
        std::unique_lock lock(mutex_);
        entered_ = true;
        released_.wait(lock, [&] { return release_; });
        return std::vector<net::SocketAddress>{net::SocketAddress::ipv4("127.0.0.1", port)};
    }
    bool entered()
    {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool entered_ = false;
    bool release_ = false;
};

// An endless-looking body source of a fixed size that counts how far it has been read.
class CountingBody final : public fnd::InputStream {
public:
    explicit CountingBody(uint64_t size) : size_(size) {}
    bool open() override
    {
        status_ = Status::Open;
        return true;
    }
    ssize_t read(uint8_t* buffer, size_t maxLength) override
    {
        size_t count = static_cast<size_t>(std::min<uint64_t>(maxLength, size_ - position_));
        for (size_t i = 0; i < count; ++i)
            buffer[i] = static_cast<uint8_t>((position_ + i) * 13);
        position_ += count;
        if (position_ == size_)
            status_ = Status::AtEnd;
        return static_cast<ssize_t>(count);
    }
    bool hasBytesAvailable() const override { return position_ < size_; }
    void close() override { status_ = Status::Closed; }
    uint64_t position() const { return position_; }

private:
    uint64_t size_;
    uint64_t position_ = 0;
};

TEST(StreamFlowTest, AStalledResolverBlocksNeitherTheLoopNorClose)
{
    auto resolver = std::make_shared<StallingResolver>();
    auto worker = fnd::Thread::create([&] {
        auto& loop = fnd::RunLoop::current();
        auto clock = std::make_shared<fnd::ManualClock>();
        loop.setClock(clock);
        auto stream = makeStream("http://a.test:" + std::to_string(nginx().http) + "/connection");
        stream->setResolver(resolver);
        stream->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
        ASSERT_TRUE(stream->open());
        ASSERT_TRUE(loop.runUntil([&] { return resolver->entered(); }, 10));
        bool fired = false;
        loop.performAfterDelay(1.0, [&] { fired = true; });
        clock->advance(1.0);
        EXPECT_TRUE(loop.runUntil([&] { return fired; }, 10)) << "the timer fires while the resolver is blocked";
        stream->close();  // returns although the resolver still holds its thread
        EXPECT_EQ(stream->status(), net::HTTPReadStream::Status::Closed);
    });
    worker->start();
    worker->join();
    resolver->release();
}

TEST(StreamFlowTest, ScheduledFromAnotherThread)
{
    auto stream = makeStream("http://a.test:" + std::to_string(nginx().http) + "/host");
    std::string body;
    bool ended = false;
    stream->setClient(net::kStreamEventHasBytesAvailable | net::kStreamEventEndEncountered, [&](unsigned event) {
        uint8_t buffer[64];
        ssize_t n = event == net::kStreamEventHasBytesAvailable ? stream->read(buffer, sizeof buffer) : 0;
        if (n > 0)
            body.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        if (event == net::kStreamEventEndEncountered)
            ended = true;
    });
    ASSERT_TRUE(stream->open());
    auto& loop = fnd::RunLoop::current();
    auto scheduler = fnd::Thread::detach([&] { stream->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode); });
    EXPECT_TRUE(loop.runUntil([&] { return ended; }, 10));
    scheduler->join();
    EXPECT_EQ(body, "a.test");
}

TEST(StreamFlowTest, APeerKilledMidUploadIsAnErrorNotASignal)
{
    auto responder = testing_support::PythonResponder::start("slow-reader");
    auto stream =
        makeStream("http://a.test:" + std::to_string(responder->port) + "/", "POST", std::string(8 * 1024 * 1024, 'u'));
    bool failed = false;
    stream->setClient(net::kStreamEventErrorOccurred, [&](unsigned) { failed = true; });
    auto& loop = fnd::RunLoop::current();
    stream->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
    ASSERT_TRUE(stream->open());
    ASSERT_TRUE(loop.runUntil([&] { return stream->bodyBytesWritten() > 0; }, 10));
    responder->process->kill();
    ASSERT_TRUE(loop.runUntil([&] { return failed; }, 10));
    const auto& error = *stream->error();
    bool brokenPipe = error.domain == net::kPOSIXErrorDomain && error.code == net::kPOSIXBrokenPipe;
    bool lost = error.domain == net::kCFNetworkErrorDomain && error.code == net::kCFErrorNetworkConnectionLost;
    EXPECT_TRUE(brokenPipe || lost) << error.domain << " " << error.code;
    EXPECT_LT(stream->bodyBytesWritten(), 8u * 1024 * 1024);
}

TEST(StreamFlowTest, TheBodyIsReadOnlyAsTheSocketTakesIt)
{
    constexpr uint64_t kSize = 64ull * 1024 * 1024;
    auto responder = testing_support::PythonResponder::start("slow-reader");
    auto body = std::make_unique<CountingBody>(kSize);
    CountingBody* counter = body.get();
    auto stream = makeStream("http://a.test:" + std::to_string(responder->port) + "/", "POST", "", std::move(body));
    auto& loop = fnd::RunLoop::current();
    std::string reply;
    bool ended = false;
    stream->setClient(net::kStreamEventHasBytesAvailable | net::kStreamEventEndEncountered |
                          net::kStreamEventErrorOccurred,
                      [&](unsigned event) {
                          uint8_t buffer[64];
                          if (event == net::kStreamEventHasBytesAvailable) {
                              ssize_t n = stream->read(buffer, sizeof buffer);
                              if (n > 0)
                                  reply.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
                          } else {
                              ended = true;
                          }
                      });
    stream->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
    ASSERT_TRUE(stream->open());
    // The server reads nothing: the kernel's buffers fill and the upload stalls.
    loop.runFor(0.5);
    EXPECT_GT(stream->bodyBytesWritten(), 0u);
    EXPECT_LT(stream->bodyBytesWritten(), kSize);
    EXPECT_LE(counter->position() - stream->bodyBytesWritten(), 1024u * 1024);

    testing_support::writeTextFile(responder->folder + "/resume", "");
    ASSERT_TRUE(loop.runUntil([&] { return ended; }, 60));
    ASSERT_FALSE(stream->error()) << stream->error()->localizedDescription();
    EXPECT_EQ(stream->bodyBytesWritten(), kSize);
    EXPECT_EQ(counter->position(), kSize);
    EXPECT_EQ(reply, "67108864");
}

}  // namespace
