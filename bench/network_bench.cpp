// bench-deps: network test_loopback
// The HTTP response parser on 64 MiB bodies in memory (by length and
// chunked) against a memcpy of the same bytes, and 256 MiB read from a
// loopback nginx over http and https. Allocations are counted by replacing
// the global operator new: reading a body must not allocate per chunk.
// The cookies of a URL from an otherwise empty cookie storage and from a
// full one (3,000 cookies, the URL's own site at its bound of 50): the cost
// must follow the URL's own site, not the storage's size.
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "network/HTTPCookieStorage.h"
#include "network/HTTPReadStream.h"
#include "network/HTTPResponseParser.h"
#include "support/loopback/TestServers.h"

#include "AllocationCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace testing_support {
void createTestHome();
void removeTestHome();
}  // namespace testing_support

namespace {

void useTestHome()
{
    static bool made = [] {
        testing_support::createTestHome();
        std::atexit(testing_support::removeTestHome);
        return true;
    }();
    (void)made;
}

constexpr size_t kBodySize = 64u * 1024 * 1024;
constexpr size_t kPiece = 64 * 1024;

std::string makeResponse(bool chunked)
{
    std::string body(kBodySize, 'b');
    if (!chunked)
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\n\r\n" + body;
    std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (size_t offset = 0; offset < kBodySize; offset += 16 * 1024) {
        std::snprintf(size, sizeof size, "%x\r\n", 16 * 1024);
        out += size;
        out.append(body, offset, 16 * 1024);
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

struct DiscardingSink final : net::HTTPBodySink {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kPiece);
    void bodyBytes(const uint8_t* data, size_t size) override
    {
        std::memcpy(buffer.data(), data, std::min(size, kPiece));
    }
};

void parse(benchmark::State& state, bool chunked)
{
    const std::string response = makeResponse(chunked);
    const auto* bytes = reinterpret_cast<const uint8_t*>(response.data());
    DiscardingSink sink;
    uint64_t bodyAllocations = 0;
    for (auto _ : state) {
        net::HTTPResponseParser parser;
        size_t offset = 0;
        // The header arrives in the first piece; allocations after it are per chunk.
        auto first = parser.feed(bytes, kPiece, sink);
        offset += *first;
        uint64_t before = benchAllocationCount.load();
        while (offset < response.size()) {
            auto used = parser.feed(bytes + offset, std::min(kPiece, response.size() - offset), sink);
            if (!used)
                state.SkipWithError("parse error");
            offset += *used;
        }
        bodyAllocations += benchAllocationCount.load() - before;
        benchmark::DoNotOptimize(parser.isComplete());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * response.size()));
    state.counters["allocations_after_header"] = static_cast<double>(bodyAllocations) / state.iterations();
}

void BM_ParseLength(benchmark::State& state) { parse(state, false); }
void BM_ParseChunked(benchmark::State& state) { parse(state, true); }

// The baseline: copying the same bytes piece by piece.
void BM_MemcpyBaseline(benchmark::State& state)
{
    const std::string response = makeResponse(false);
    std::vector<uint8_t> target(kPiece);
    for (auto _ : state) {
        for (size_t offset = 0; offset < response.size(); offset += kPiece) {
            std::memcpy(target.data(), response.data() + offset, std::min(kPiece, response.size() - offset));
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * response.size()));
}

class LoopbackResolver final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string&, int port) override
    {
        return std::vector<net::SocketAddress>{net::SocketAddress::ipv4("127.0.0.1", port)};
    }
};

testing_support::NginxServer& nginx()
{
    static auto server = [] {
        useTestHome();
        auto started = testing_support::NginxServer::start();
        std::ofstream out(started->root + "/256M.bin", std::ios::binary);
        std::vector<char> block(1 << 20, 'n');
        for (int i = 0; i < 256; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        std::filesystem::create_directories(fnd::Paths::preferencesDirectory());
        std::ofstream(fnd::Paths::preferencesDirectory() + "/settings.conf")
            << "network_ca_file = " << testing_support::testCertificatesFolder() << "/ca.pem\n";
        fnd::Settings::resetSharedForTesting();
        return started;
    }();
    return *server;
}

void download(benchmark::State& state, bool secure)
{
    std::string url = secure ? "https://localhost:" + std::to_string(nginx().https) + "/files/256M.bin"
                             : "http://localhost:" + std::to_string(nginx().http) + "/files/256M.bin";
    auto& loop = fnd::RunLoop::current();
    uint64_t total = 0, readAllocations = 0;
    for (auto _ : state) {
        auto stream = net::HTTPReadStream::create(net::HTTPMessage::request("GET", *fnd::URL::parse(url)).value());
        stream->setResolver(std::make_shared<LoopbackResolver>());
        stream->setProxy(net::ProxyEntry::direct());
        bool done = false;
        uint64_t before = 0;
        bool counting = false;
        std::vector<uint8_t> buffer(262144);
        stream->setClient(net::kStreamEventHasBytesAvailable | net::kStreamEventEndEncountered |
                              net::kStreamEventErrorOccurred,
                          [&](unsigned event) {
                              if (event != net::kStreamEventHasBytesAvailable) {
                                  done = true;
                                  return;
                              }
                              if (!counting) {
                                  counting = true;
                                  before = benchAllocationCount.load();
                              }
                              ssize_t n = stream->read(buffer.data(), buffer.size());
                              if (n > 0)
                                  total += static_cast<uint64_t>(n);
                          });
        stream->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
        stream->open();
        loop.runUntil([&] { return done; }, 120);
        readAllocations += benchAllocationCount.load() - before;
        if (stream->error())
            state.SkipWithError(stream->error()->localizedDescription().c_str());
        stream->close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.counters["allocations_while_reading"] = static_cast<double>(readAllocations) / state.iterations();
}

void BM_DownloadHTTP(benchmark::State& state) { download(state, false); }
void BM_DownloadHTTPS(benchmark::State& state) { download(state, true); }

// Session cookies only, so that filling the storage writes no file. The
// full storage holds, besides the URL's 5, 45 more of its site on a sibling
// host (looked at, never sent) and the rest on sites of their own.
void BM_CookieLookup(benchmark::State& state)
{
    useTestHome();
    auto& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    net::HTTPCookieStorage::resetSharedForTesting();
    auto site = *fnd::URL::parse("https://www.example.test/account/settings");
    const int64_t own = 5;
    for (int64_t i = 0; i < own; ++i)
        storage.setCookie(
            net::HTTPCookie("own" + std::to_string(i), "v", i % 2 ? ".example.test" : "www.example.test"));
    const int64_t siblings = state.range(0) ? int64_t{net::HTTPCookieStorage::kMaxCookiesPerSite} - own : 0;
    for (int64_t i = 0; i < siblings; ++i)
        storage.setCookie(net::HTTPCookie("mail" + std::to_string(i), "v", "mail.example.test"));
    for (int64_t i = own + siblings; i < state.range(0); ++i)
        storage.setCookie(net::HTTPCookie("c", "v", "site" + std::to_string(i) + ".test"));
    if (storage.cookies().size() != static_cast<size_t>(std::max(state.range(0), own)))
        state.SkipWithError("the storage does not hold the cookies the case needs");
    size_t found = 0;
    for (auto _ : state) {
        auto cookies = storage.cookiesForURL(site);
        found = cookies.size();
        benchmark::DoNotOptimize(cookies.data());
    }
    if (found != own)
        state.SkipWithError("the URL's own cookies were not all found");
    net::HTTPCookieStorage::resetSharedForTesting();
}

}  // namespace

BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseChunked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadHTTP)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DownloadHTTPS)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CookieLookup)->Arg(0)->Arg(net::HTTPCookieStorage::kMaxCookies);
