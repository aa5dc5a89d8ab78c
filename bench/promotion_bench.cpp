// bench-deps: PromoboardSDK
// Speed of the promotion client's JSON codec on the service's largest
// answer: 1 MiB holding 2,000 notifications, read as UTF-8 (as the service
// sends it) and as UTF-16 (re-encoded first), and the list written back.

#include "PromoboardSDK/json/PMJSONDeserializer.h"
#include "PromoboardSDK/json/PMJSONSerializer.h"

#include "foundation/MemoryTuning.h"
#include "foundation/Utf16.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr int kNotifications = 2000;

// One notification object as the service sends it: numbers, texts with
// placeholders, escapes and non-ASCII characters, addresses with escaped
// slashes, a nested dictionary; padded so that 2,000 of them fill 1 MiB.
std::string notification(int i, size_t padding)
{
    const std::string n = std::to_string(i);
    return "{\"id\":" + std::to_string(100000 + i) + ",\"type\":" + std::to_string(i % 7) +
        ",\"priority\":" + std::to_string(i % 20) + ",\"release_date\":" + std::to_string(1765000000 + i * 60) +
        ",\"expiration_date\":1799999999,\"count\":1,\"dropToBottom\":false,\"sponsored\":" + (i % 6 ? "0" : "1") +
        ",\"title\":\"Effects pack n\\u00b0" + n + " \xE2\x80\x94 caf\xC3\xA9 [HUDID]\"" +
        ",\"content\":\"Try the new looks<br>\\\"Vintage " + n + "\\\" and more\\ntoday " + std::string(padding, 'x') +
        "\"" + ",\"icon_url\":\"https:\\/\\/img.example.test\\/icons\\/" + n + ".png\"" +
        ",\"url\":\"https:\\/\\/promo.example.test\\/open?id=[NID]&type=[TYPE]\",\"maxRepeatCount\":3" +
        ",\"repeatInterval\":86400,\"vars\":{\"ratio\":1.25,\"tags\":[\"a\",\"b\",null],\"test\":true}}";
}

const std::string& answer()
{
    static const std::string text = [] {
        const std::string head = "{\"lastpoll\":1765680000,\"setAutoRefreshTime\":900,\"notifications\":[";
        const size_t unpadded = notification(kNotifications, 0).size() + 1;
        const size_t padding = (kMiB - head.size()) / kNotifications - unpadded;
        std::string s = head;
        for (int i = 0; i < kNotifications; ++i)
            s += (i ? "," : "") + notification(i, padding);
        return s + "]}";
    }();
    return text;
}

// The heap as the editor's process has it. With the C library's defaults,
// freeing a read answer's values returned the top of the heap to the system
// and the next read faulted it in again: two thirds of the time.
void tuneHeapAsTheEditor()
{
    static const bool tuned = [] {
        fnd::keepPictureSizedBlocksForReuse();
        return true;
    }();
    (void)tuned;
}

void readAnswer(benchmark::State& state, const fnd::Data& bytes)
{
    tuneHeapAsTheEditor();
    PMJSONDeserializer reader = PMJSONDeserializer::deserializer();
    for (auto _ : state) {
        // The reader takes a reply's body over (moved, not copied); making the
        // copy to hand over is the network layer's work, not timed.
        state.PauseTiming();
        fnd::Data body = bytes;
        state.ResumeTiming();
        auto result = reader.deserializeAsDictionary(std::move(body));
        if (!result.ok() || result->count() != 3 || (*result)["notifications"].count() != kNotifications)
            state.SkipWithError("the answer did not read");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ReadAnswerUtf8(benchmark::State& state) { readAnswer(state, fnd::Data(answer().begin(), answer().end())); }
BENCHMARK(BM_ReadAnswerUtf8)->Unit(benchmark::kMillisecond);

void BM_ReadAnswerUtf16(benchmark::State& state)
{
    readAnswer(state, fnd::encodeUtf16(answer(), fnd::ByteOrder::LittleEndian, false));
}
BENCHMARK(BM_ReadAnswerUtf16)->Unit(benchmark::kMillisecond);

void BM_WriteAnswer(benchmark::State& state)
{
    tuneHeapAsTheEditor();
    const auto value = PMJSONDeserializer::deserializer().deserialize(fnd::Data(answer().begin(), answer().end()));
    size_t written = 0;
    for (auto _ : state) {
        auto json = PMJSONSerializer::serializer().serializeObject(**value);
        written = json->size();
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}
BENCHMARK(BM_WriteAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
