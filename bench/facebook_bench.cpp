// bench-deps: facebook webclient
// The Facebook client's JSON codec on a 1 MiB friend-list reply, parsing
// and writing, beside the web clients' one-call parser and writer on the
// same text: the goal is to stay within 1.5 times of them.

#include "facebook/FCQJJsonParser.h"
#include "facebook/FCQJJsonWriter.h"

#include "webclient/QJJsonParser.h"
#include "webclient/QJJsonWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr size_t kReplySize = size_t{1} << 20;

// A Graph friend list: "data" of users with ids, names (some non-ASCII,
// some escaped), nested picture objects and URLs, and a paging object.
const std::string& friendListReply()
{
    static const std::string text = [] {
        std::string s = "{\"data\":[";
        for (int i = 0; s.size() < kReplySize; ++i) {
            if (i > 0)
                s += ',';
            const std::string id = std::to_string(100000000000000 + i * 7919);
            s += "{\"id\":\"" + id + "\",\"name\":\"Friend " + std::to_string(i) +
                (i % 3 ? " Bront\xC3\xAB" : " O\\u2019Neil") +
                "\",\"picture\":{\"data\":{\"is_silhouette\":" + (i % 5 ? "false" : "true") +
                ",\"url\":\"https:\\/\\/scontent.example.net\\/v\\/t1.0-1\\/p50x50\\/" + id +
                "_n.jpg?oh=3f1c&oe=5E2A\",\"width\":50,\"height\":50}},\"mutual\":" + std::to_string(i % 97) +
                ",\"score\":" + std::to_string(i % 10) + ".5}";
        }
        return s + "],\"paging\":{\"cursors\":{\"before\":\"QVFIUj\",\"after\":\"QVFIUk\"},\"next\":null}}";
    }();
    return text;
}

void BM_FacebookJSONParse_1MiB(benchmark::State& state)
{
    const std::string& text = friendListReply();
    for (auto _ : state) {
        FCQJJsonParser parser;
        auto value = parser.objectWithString(text);
        if (!value)
            state.SkipWithError("the reply did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FacebookJSONParse_1MiB);

void BM_WebClientJSONParse_1MiB(benchmark::State& state)
{
    const std::string& text = friendListReply();
    for (auto _ : state) {
        QJJsonParser parser;
        auto value = parser.objectWithString(text);
        if (!value)
            state.SkipWithError(parser.error().c_str());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WebClientJSONParse_1MiB);

const fnd::Value& friendListValue()
{
    static const fnd::Value value = *FCQJJsonParser().objectWithString(friendListReply());
    return value;
}

void BM_FacebookJSONWrite_1MiB(benchmark::State& state)
{
    for (auto _ : state) {
        FCQJJsonWriter writer;
        benchmark::DoNotOptimize(writer.stringWithObject(friendListValue()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * friendListReply().size()));
}
BENCHMARK(BM_FacebookJSONWrite_1MiB);

void BM_WebClientJSONWrite_1MiB(benchmark::State& state)
{
    for (auto _ : state) {
        QJJsonWriter writer;
        benchmark::DoNotOptimize(writer.stringWithObject(friendListValue()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * friendListReply().size()));
}
BENCHMARK(BM_WebClientJSONWrite_1MiB);

}  // namespace
