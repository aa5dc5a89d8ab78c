#include "WCHTTPRequestBodyTestSupport.h"

#include "webclient/WCInputStream.h"

#include "foundation/ManualClock.h"
#include "network/RoutingTableProvider.h"

#include <atomic>
#include <thread>

using namespace wc_request_test;

namespace {

// Every test measures on a manual clock from a clean start, with no limit.
class WCBandwidthTest : public WCHTTPRequestTest {
protected:
    void SetUp() override
    {
        WCHTTPRequestTest::SetUp();
        WCHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
        WCHTTPRequest::setBandwidthClock(clock_);
    }
    void TearDown() override
    {
        WCHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
        WCHTTPRequest::setBandwidthClock(nullptr);
        WCHTTPRequestTest::TearDown();
    }

    // Starts a period, then puts `bytes` in it.
    void useInNewPeriod(uint32_t bytes)
    {
        WCHTTPRequest::measureBandwidthUsage();
        WCHTTPRequest::incrementBandwidthUsedInLastSecond(bytes);
    }

    std::shared_ptr<fnd::ManualClock> clock_ = std::make_shared<fnd::ManualClock>(100);
};

// A wrapped stream that notes the length of every read asked of it, and
// gives at most `gives` bytes a read (a socket or pipe's short reads).
class RecordingStream final : public fnd::InputStream {
public:
    explicit RecordingStream(size_t gives = SIZE_MAX) : gives_(gives) {}
    bool open() override
    {
        status_ = Status::Open;
        return true;
    }
    ssize_t read(uint8_t*, size_t maxLength) override
    {
        asked.push_back(maxLength);
        return static_cast<ssize_t>(std::min(maxLength, gives_));
    }
    bool hasBytesAvailable() const override { return true; }
    void close() override { status_ = Status::Closed; }

    std::vector<size_t> asked;

private:
    size_t gives_;
};

TEST_F(WCBandwidthTest, WithoutALimitNothingIsThrottledAndTheMeanFollowsTheTraffic)
{
    EXPECT_FALSE(WCHTTPRequest::isBandwidthThrottled());
    EXPECT_FALSE(WCHTTPRequest::isHeldBackByThrottling());
    WCHTTPRequest::incrementBandwidthUsedInLastSecond(1000);
    WCHTTPRequest::measureBandwidthUsage();
    for (int period = 0; period < 2; ++period) {
        WCHTTPRequest::incrementBandwidthUsedInLastSecond(1000);
        clock_->advance(1);
        WCHTTPRequest::measureBandwidthUsage();
    }
    EXPECT_EQ(WCHTTPRequest::averageBandwidthUsedPerSecond(), 1000u);
    // Seconds without traffic leave the mean at nothing.
    clock_->advance(3);
    WCHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(WCHTTPRequest::averageBandwidthUsedPerSecond(), 0u);
    EXPECT_EQ(WCHTTPRequest::throttledReadSize(16384), 16384u);
}

TEST_F(WCBandwidthTest, APeriodOverTheLimitHoldsStreamsUntilHalfASecondAfterItsEnd)
{
    WCHTTPRequest::setMaxBandwidthPerSecond(10'000);
    useInNewPeriod(15'000);
    WCHTTPRequest::measureBandwidthUsage();
    EXPECT_TRUE(WCHTTPRequest::isBandwidthThrottled());
    EXPECT_TRUE(WCHTTPRequest::isHeldBackByThrottling());

    auto request = WCHTTPRequest::requestWithURL(url(echoURL("/held")));
    WorkerRun run(request, clock_);
    run.loop();
    run.settle();
    EXPECT_FALSE(request->readStreamIsScheduled()) << "held back when opened";
    clock_->advance(1.25);  // past the period's end, short of the resume time
    run.settle();
    EXPECT_FALSE(request->readStreamIsScheduled());
    EXPECT_FALSE(request->complete());
    clock_->advance(0.25);
    run.settle();
    ASSERT_TRUE(run.waitUntilDone());
    EXPECT_FALSE(request->error()) << errorText(*request);
    EXPECT_NE(bodyOf(*request).find("/held"), std::string::npos);
}

TEST_F(WCBandwidthTest, ReadSizesFollowWhatIsLeftOfThePeriod)
{
    WCHTTPRequest::setMaxBandwidthPerSecond(10'000);
    useInNewPeriod(9'000);
    EXPECT_EQ(WCHTTPRequest::throttledReadSize(16384), 250u);
    WCHTTPRequest::incrementBandwidthUsedInLastSecond(1'001);
    EXPECT_EQ(WCHTTPRequest::throttledReadSize(16384), 1u);

    clock_->advance(1);
    useInNewPeriod(0);
    const std::pair<uint32_t, uint32_t> uploads[] = {{0, 2500},     {7'499, 2500}, {7'500, 2500},
                                                     {7'501, 2499}, {10'000, 0},   {12'000, 0}};
    for (const auto& [used, allowance] : uploads) {
        clock_->advance(1);
        useInNewPeriod(used);
        EXPECT_EQ(WCHTTPRequest::maxUploadReadLength(), allowance) << used;
    }
}

TEST_F(WCBandwidthTest, TheBodyStreamAccountsWhatItReadsAndShortensItWhileThrottled)
{
    auto recording = std::make_shared<RecordingStream>();
    WCInputStream stream(recording, {});
    ASSERT_TRUE(stream.open());
    uint8_t buffer[32768];

    ASSERT_EQ(stream.read(buffer, 32768), 32768);
    WCHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(WCHTTPRequest::averageBandwidthUsedPerSecond(), 32768u);

    WCHTTPRequest::setMaxBandwidthPerSecond(10'000);
    useInNewPeriod(10'000);
    stream.read(buffer, 32768);  // no allowance left: one byte moves
    WCHTTPRequest::setMaxBandwidthPerSecond(1'000'000);
    clock_->advance(1);
    useInNewPeriod(0);
    stream.read(buffer, 100);  // an allowance of 250,000 keeps the 100
    EXPECT_EQ(recording->asked, (std::vector<size_t>{32768, 1, 100}));

    recording->setProperty(fnd::Value(std::string("wrapped")), "origin");
    EXPECT_EQ(stream.propertyForKey("origin"), fnd::Value(std::string("wrapped")));
    stream.setProperty(fnd::Value(int64_t{7}), "count");
    EXPECT_EQ(recording->propertyForKey("count"), fnd::Value(int64_t{7}));
    stream.close();
    EXPECT_EQ(stream.streamStatus(), fnd::InputStream::Status::Closed);
    EXPECT_EQ(stream.status(), fnd::InputStream::Status::Closed);
}

// Only the bytes a read gave count: short reads and the end of the body
// must not make the throttle wait for bytes never sent.
TEST_F(WCBandwidthTest, ShortReadsCountTheBytesTheyGave)
{
    auto shortReads = std::make_shared<RecordingStream>(1000);
    WCInputStream stream(shortReads, {});
    ASSERT_TRUE(stream.open());
    uint8_t buffer[32768];
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(stream.read(buffer, sizeof buffer), 1000);
    auto ended = WCInputStream::inputStreamWithData(patternBytes(5000), {});
    ASSERT_TRUE(ended->open());
    EXPECT_EQ(ended->read(buffer, sizeof buffer), 5000);
    EXPECT_EQ(ended->read(buffer, sizeof buffer), 0);
    WCHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(WCHTTPRequest::averageBandwidthUsedPerSecond(), 8000u);
}

// A stream that, while it is being read, asks what allowance another
// stream reading at that moment would get.
class AllowanceProbe final : public fnd::InputStream {
public:
    bool open() override
    {
        status_ = Status::Open;
        return true;
    }
    ssize_t read(uint8_t*, size_t maxLength) override
    {
        allowanceMeanwhile = WCHTTPRequest::maxUploadReadLength();
        return static_cast<ssize_t>(maxLength);
    }
    bool hasBytesAvailable() const override { return true; }
    void close() override { status_ = Status::Closed; }

    uint32_t allowanceMeanwhile = 0;
};

// The allowance a read takes is counted before the read, so a stream reading
// at the same time cannot spend it again.
TEST_F(WCBandwidthTest, AnAllowanceBeingReadIsNotGivenToAnotherStream)
{
    WCHTTPRequest::setMaxBandwidthPerSecond(10'000);
    useInNewPeriod(7'500);
    auto probe = std::make_shared<AllowanceProbe>();
    WCInputStream stream(probe, {});
    ASSERT_TRUE(stream.open());
    uint8_t buffer[32768];
    EXPECT_EQ(stream.read(buffer, sizeof buffer), 2500);
    EXPECT_EQ(probe->allowanceMeanwhile, 0u);
}

// Reads of several bodies on several threads are each accounted once.
TEST_F(WCBandwidthTest, ThreadedBodyReadsAreEachCountedOnce)
{
    WCHTTPRequest::setMaxBandwidthPerSecond(4'000'000);
    std::atomic<uint64_t> read{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&read] {
            auto stream = WCInputStream::inputStreamWithData(patternBytes(100'000), {});
            stream->open();
            uint8_t buffer[4096];
            for (ssize_t count; (count = stream->read(buffer, sizeof buffer)) > 0;)
                read += static_cast<uint64_t>(count);
        });
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(read.load(), 400'000u);
    WCHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(WCHTTPRequest::averageBandwidthUsedPerSecond(), 400'000u);
}

net::IPAddress address(const std::string& text) { return *net::IPAddress::parse(text); }

// The default route through the wired or the mobile interface.
net::RoutingTable routeThrough(const std::string& interfaceName)
{
    return {{{"lo", true, true, {{address("127.0.0.1"), 8}}},
             {"eth0", true, false, {{address("192.0.2.10"), 24}}},
             {"wwan0", true, false, {{address("198.51.100.7"), 24}}}},
            {{address("0.0.0.0"), 0, interfaceName}}};
}

class WCBandwidthWWANTest : public WCBandwidthTest {
protected:
    void SetUp() override
    {
        net::RoutingTableProvider::setCurrent(table_);
        WCBandwidthTest::SetUp();
    }
    void TearDown() override
    {
        WCBandwidthTest::TearDown();
        net::RoutingTableProvider::setCurrent(nullptr);
    }

    // Moves the default route and waits until throttling says `throttled`.
    bool moveTo(const std::string& interfaceName, bool throttled)
    {
        table_->setTable(routeThrough(interfaceName));
        return fnd::RunLoop::main().runUntil([&] { return WCHTTPRequest::isBandwidthThrottled() == throttled; }, 10);
    }

    std::shared_ptr<net::FixedRoutingTable> table_ = std::make_shared<net::FixedRoutingTable>(routeThrough("eth0"));
};

TEST_F(WCBandwidthWWANTest, WWANOnlyThrottlingFollowsTheNetwork)
{
    WCHTTPRequest::setShouldThrottleBandwidthForWWAN(true);
    EXPECT_EQ(WCHTTPRequest::maxBandwidthPerSecond(), 14'800u);
    EXPECT_FALSE(WCHTTPRequest::isBandwidthThrottled()) << "on eth0";
    ASSERT_TRUE(moveTo("wwan0", true));
    useInNewPeriod(14'800 + 7'400);
    WCHTTPRequest::measureBandwidthUsage();
    EXPECT_TRUE(WCHTTPRequest::isHeldBackByThrottling());
    ASSERT_TRUE(moveTo("eth0", false));
    EXPECT_EQ(WCHTTPRequest::throttledReadSize(16384), 16384u);

    WCHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
    EXPECT_EQ(WCHTTPRequest::maxBandwidthPerSecond(), 0u);
    table_->setTable(routeThrough("wwan0"));
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_FALSE(WCHTTPRequest::isBandwidthThrottled()) << "no longer observing";
}

TEST_F(WCBandwidthWWANTest, AZeroLimitOnWWANHoldsNothingBack)
{
    table_->setTable(routeThrough("wwan0"));
    WCHTTPRequest::throttleBandwidthForWWANUsingLimit(0);
    EXPECT_TRUE(WCHTTPRequest::isNetworkReachableViaWWAN());
    EXPECT_FALSE(WCHTTPRequest::isBandwidthThrottled());
    useInNewPeriod(50'000);
    WCHTTPRequest::measureBandwidthUsage();
    EXPECT_FALSE(WCHTTPRequest::isHeldBackByThrottling());
    EXPECT_EQ(WCHTTPRequest::throttledReadSize(16384), 16384u);
    auto request = WCHTTPRequest::requestWithURL(url(echoURL("/free")));
    request->appendPostData(patternBytes(10'000));
    auto reply = echoRun(request);
    EXPECT_EQ(reply["received"].integerValue(), 10'000);
}

}  // namespace
