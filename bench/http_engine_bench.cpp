// bench-deps: webclient test_loopback
// The HTTP engine's synchronous requests against a loopback nginx: small
// https GETs on a kept connection against a new connection each time (reuse
// should be at least twice as fast), and a 64 MiB body read into memory,
// with allocations counted by replacing the global operator new (reading
// must not allocate per chunk).
#include "webclient/WCHTTPRequest.h"

#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "network/ProxySettings.h"
#include "support/loopback/TestServers.h"

#include "AllocationCount.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

namespace testing_support {
void createTestHome();
void removeTestHome();
}  // namespace testing_support

namespace {

constexpr size_t kLargeBody = size_t{64} << 20;

testing_support::NginxServer& server()
{
    static auto nginx = [] {
        testing_support::createTestHome();
        std::atexit(testing_support::removeTestHome);
        auto started = testing_support::NginxServer::start();
        std::ofstream out(started->root + "/64M.bin", std::ios::binary);
        std::vector<char> block(1 << 20, 'e');
        for (size_t i = 0; i < kLargeBody / block.size(); ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        std::filesystem::create_directories(fnd::Paths::preferencesDirectory());
        std::ofstream(fnd::Paths::preferencesDirectory() + "/settings.conf")
            << "network_ca_file = " << testing_support::testCertificatesFolder() << "/ca.pem\n";
        fnd::Settings::resetSharedForTesting();
        WCHTTPRequest::setSystemProxySettings(net::ProxySettings::fromEnvironment({}));
        return started;
    }();
    return *nginx;
}

std::shared_ptr<WCHTTPRequest> get(const std::string& target, bool persistent)
{
    auto request = WCHTTPRequest::requestWithURL(fnd::URL::parse(target));
    request->setShouldAttemptPersistentConnection(persistent);
    request->startSynchronous();
    return request;
}

void smallGets(benchmark::State& state, bool persistent)
{
    const std::string target = "https://127.0.0.1:" + std::to_string(server().https) + "/connection";
    get(target, persistent);
    for (auto _ : state) {
        auto request = get(target, persistent);
        if (request->error())
            state.SkipWithError(request->error()->localizedDescription().c_str());
        benchmark::DoNotOptimize(request->rawResponseData());
    }
}

void BM_HTTPSKeptConnection(benchmark::State& state) { smallGets(state, true); }
void BM_HTTPSNewConnection(benchmark::State& state) { smallGets(state, false); }

void BM_LargeBody(benchmark::State& state)
{
    const std::string target = "http://127.0.0.1:" + std::to_string(server().http) + "/files/64M.bin";
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = benchAllocationCount.load();
        auto request = get(target, true);
        allocations += benchAllocationCount.load() - before;
        if (request->error() || request->rawResponseData()->size() != kLargeBody)
            state.SkipWithError("the body did not arrive whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeBody));
    state.counters["allocations_per_request"] = static_cast<double>(allocations) / state.iterations();
    state.counters["chunks_per_request"] = static_cast<double>(kLargeBody / WCHTTPRequest::readChunkSize(kLargeBody));
}

// The floor of the large body: its bytes appended in chunks to a fresh
// buffer reserved once, as the engine keeps them.
void BM_LargeBodyCopyFloor(benchmark::State& state)
{
    const std::vector<uint8_t> chunk(WCHTTPRequest::readChunkSize(kLargeBody), 'e');
    for (auto _ : state) {
        std::vector<uint8_t> body;
        body.reserve(kLargeBody);
        while (body.size() < kLargeBody)
            body.insert(body.end(), chunk.begin(), chunk.end());
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeBody));
}

}  // namespace

BENCHMARK(BM_HTTPSKeptConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HTTPSNewConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeBody)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LargeBodyCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
