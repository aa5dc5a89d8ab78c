#include "NetworkTestSupport.h"

#include "network/ConnectionPool.h"
#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace network_test;

namespace {

TEST(HTTPReadStreamTest, ReadsABodyAndItsHeader)
{
    std::string content(300'000, 'x');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i % 26);
    std::ofstream(nginx().root + "/big.txt", std::ios::binary) << content;
    auto outcome = fetch(httpURL("/files/big.txt"));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status(), 200);
    EXPECT_EQ(outcome.header->headerField("content-length"), "300000");
    EXPECT_EQ(outcome.body, content);

    auto host = fetch(httpURL("/host"));
    EXPECT_EQ(host.body, "a.test") << "the Host field names the URL's host";
}

std::string connectionNumber(int64_t id)
{
    auto stream = makeStream(httpURL("/connection"));
    stream->setShouldPersistConnection(true);
    stream->setConnectionID(id);
    auto outcome = run(stream);
    EXPECT_FALSE(outcome.error);
    return outcome.body;
}

TEST(HTTPReadStreamTest, SharesSocketsByConnectionID)
{
    net::ConnectionPool::shared().closeAll();
    std::string first = connectionNumber(7);
    EXPECT_EQ(connectionNumber(7), first) << "a second stream with id 7 reuses the idle socket";
    EXPECT_NE(connectionNumber(8), first) << "id 8 never shares id 7's socket";

    // Two streams of id 7 at once: the second finds no idle socket.
    auto a = makeStream(httpURL("/sleep"));
    auto b = makeStream(httpURL("/connection"));
    for (auto& s : {a, b}) {
        s->setShouldPersistConnection(true);
        s->setConnectionID(7);
    }
    std::string aBody;
    a->setClient(net::kStreamEventHasBytesAvailable, [&](unsigned) {
        uint8_t buffer[256];
        ssize_t n = a->read(buffer, sizeof buffer);
        if (n > 0)
            aBody.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    });
    a->scheduleInRunLoop(fnd::RunLoop::current(), fnd::kDefaultRunLoopMode);
    a->open();
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return a->status() == net::HTTPReadStream::Status::Open; }, 10));
    auto bOutcome = run(b);
    EXPECT_NE(bOutcome.body, first) << "the in-flight stream keeps its socket";
    a->close();

    // A plain (non-persistent) stream never takes an idle socket.
    EXPECT_NE(fetch(httpURL("/connection")).body, first);
}

TEST(HTTPReadStreamTest, AKeptSocketTheServerClosesAsTheRequestComesFailsAsALostConnection)
{
    // The socket is quiet while idle, so it is reused; the server closes it
    // on the next request, which no client can foresee.
    auto responder = testing_support::PythonResponder::start("close-after-response");
    std::string target = "http://a.test:" + std::to_string(responder->port) + "/";
    auto once = [&] {
        auto stream = makeStream(target);
        stream->setShouldPersistConnection(true);
        stream->setConnectionID(42);
        return run(stream);
    };
    auto first = once();
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.body, "ok");
    auto second = once();
    ASSERT_TRUE(second.error);
    EXPECT_EQ(second.error->domain, net::kCFNetworkErrorDomain);
    EXPECT_EQ(second.error->code, net::kCFErrorNetworkConnectionLost);
    EXPECT_FALSE(second.header) << "nothing of a response arrived";
}

TEST(HTTPReadStreamTest, FollowsRedirectsItShould)
{
    auto follow = [](const std::string& path, const std::string& method, std::string body,
                     std::unique_ptr<fnd::InputStream> bodyStream = nullptr) {
        auto stream = makeStream(httpURL(path), method, std::move(body), std::move(bodyStream));
        stream->setShouldAutoredirect(true);
        auto outcome = run(stream);
        return std::make_pair(outcome, stream->finalURL().path());
    };
    auto [to302, path302] = follow("/redirect/302", "GET", "");
    EXPECT_EQ(to302.status(), 200);
    EXPECT_EQ(path302, "/connection");

    auto [to303, path303] = follow("/redirect/303", "POST", "posted");
    EXPECT_EQ(to303.status(), 200);
    EXPECT_EQ(to303.body, "") << "303 turns POST into GET without a body";

    auto [to307, path307] = follow("/redirect/307", "POST", "posted");
    EXPECT_EQ(to307.status(), 200);
    EXPECT_EQ(to307.body, "posted") << "307 keeps the method and the body";

    for (const char* path : {"/redirect/file", "/redirect/ftp"}) {
        auto [outcome, finalPath] = follow(path, "GET", "");
        EXPECT_EQ(outcome.status(), 302) << path << ": not followed, the redirect ends the stream";
        EXPECT_TRUE(outcome.ended) << path;
    }

    auto [loop, loopPath] = follow("/redirect/loop", "GET", "");
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->code, net::kCFErrorTooManyRedirects);

    auto [streamed, streamedPath] = follow("/redirect/307", "POST", "", fnd::InputStream::withData({1, 2, 3}));
    ASSERT_TRUE(streamed.error) << "a streamed body cannot be sent again: an error, never an empty body";
    EXPECT_EQ(streamed.error->code, net::kErrorRedirectBodyNotResendable);
}

TEST(HTTPReadStreamTest, ABodyOfUnknownLengthGoesChunkedAndArrivesExactly)
{
    std::vector<uint8_t> body(1'000'003);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
    auto outcome = run(makeStream(httpURL("/echo"), "POST", "", fnd::InputStream::withData(body)));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    EXPECT_EQ(outcome.body.size(), body.size());
    EXPECT_TRUE(std::equal(body.begin(), body.end(), reinterpret_cast<const uint8_t*>(outcome.body.data())));
    EXPECT_EQ(outcome.bodyBytesWritten, body.size());
}

TEST(HTTPReadStreamTest, ReadsNothingUnlessScheduledInTheRunningMode)
{
    auto& loop = fnd::RunLoop::current();
    for (bool scheduleElsewhere : {false, true}) {
        auto stream = makeStream(httpURL("/connection"));
        unsigned events = 0;
        stream->setClient(31, [&](unsigned event) {
            events |= event;
            uint8_t buffer[64];
            if (event == net::kStreamEventHasBytesAvailable)
                stream->read(buffer, sizeof buffer);
        });
        if (scheduleElsewhere)
            stream->scheduleInRunLoop(loop, "OtherMode");
        ASSERT_TRUE(stream->open());
        loop.runFor(0.3);
        EXPECT_EQ(events, 0u);
        EXPECT_EQ(stream->status(), net::HTTPReadStream::Status::Opening);
        EXPECT_FALSE(stream->responseHeader());
        stream->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
        EXPECT_TRUE(loop.runUntil([&] { return (events & net::kStreamEventEndEncountered) != 0; }, 10));
    }
}

}  // namespace
