// bench-deps: postcard webclient
// The postcard client's JSON decoder and encoder on a 1 MiB document shaped
// like the service's replies (addresses, orders, strings with escapes and
// non-ASCII text, integers, reals, booleans and nulls), against the web
// client's QJJsonParser and QJJsonWriter on the same bytes.

#include "postcard/json/PC_JDSerializer.h"
#include "postcard/json/PC_JSONDecoder.h"
#include "webclient/QJJsonParser.h"
#include "webclient/QJJsonWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

const std::string& replyDocument()
{
    static const std::string text = [] {
        std::string s = "{\"result\":\"ok\",\"reference\":\"\",\"message\":\"\",\"addresses\":[";
        for (int i = 0; s.size() < kMiB; ++i) {
            if (i > 0)
                s += ',';
            s += "{\"id\":\"c" + std::to_string(100000 + i) + "\",\"firstname\":\"Ann\",\"lastname\":\"M\\u00fcller " +
                std::to_string(i) + "\",\"street1\":\"" + std::to_string(i % 900 + 1) +
                " Rue de la Paix\",\"street2\":null,\"city\":\"Z\xC3\xBCrich\",\"state\":\"ZH\",\"zip\":\"80" +
                std::to_string(i % 100) + "\",\"country\":\"CH\",\"orders\":" + std::to_string(i % 17) +
                ",\"price\":" + std::to_string(i % 50) + ".99,\"default\":" + (i % 7 ? "false" : "true") +
                ",\"note\":\"Line one\\nLine \\\"two\\\"\"}";
        }
        return s + "]}";
    }();
    return text;
}

void BM_PostcardDecode_1MiB(benchmark::State& state)
{
    const std::string& text = replyDocument();
    for (auto _ : state) {
        auto decoder = PC_JSONDecoder::decoder();
        auto value = decoder->objectWithUTF8String(text.data(), text.size());
        if (!value)
            state.SkipWithError("the document did not decode");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PostcardDecode_1MiB);

void BM_QJJsonParse_1MiB(benchmark::State& state)
{
    const std::string& text = replyDocument();
    for (auto _ : state) {
        QJJsonParser parser;
        auto value = parser.objectWithString(text);
        if (!value)
            state.SkipWithError(parser.error().c_str());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_QJJsonParse_1MiB);

const fnd::Value& replyTree()
{
    static const fnd::Value tree =
        *PC_JSONDecoder::decoder()->objectWithUTF8String(replyDocument().data(), replyDocument().size());
    return tree;
}

void BM_PostcardEncode_1MiB(benchmark::State& state)
{
    const fnd::Value& tree = replyTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(PC_JDSerializer::serializeObject(tree, 0, JDEncodeAsData, {}, nullptr));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * replyDocument().size()));
}
BENCHMARK(BM_PostcardEncode_1MiB);

void BM_QJJsonWrite_1MiB(benchmark::State& state)
{
    const fnd::Value& tree = replyTree();
    for (auto _ : state) {
        QJJsonWriter writer;
        benchmark::DoNotOptimize(writer.dataWithObject(tree));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * replyDocument().size()));
}
BENCHMARK(BM_QJJsonWrite_1MiB);

}  // namespace
