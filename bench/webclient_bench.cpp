// bench-deps: webclient
// Speed of the web client's foundations on 1 MiB inputs: SHA-1, HMAC-SHA1,
// Base64 (both forms), gzip decoding and JSON parsing and writing; a
// multipart form body assembled on disk around a 64 MiB file, against
// copying that file; and a 64 MiB response downloaded to a file, against
// writing its bytes with plain writes of the engine's read size.

#include "webclient/Base64Transcoder.h"
#include "webclient/HMAC.h"
#include "webclient/QJJsonParser.h"
#include "webclient/QJJsonWriter.h"
#include "webclient/SHA1.h"
#include "webclient/WCFormDataRequest.h"
#include "webclient/WCHTTPRequest.h"
#include "webclient/WCHTTPRequestCodecs.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

const std::vector<uint8_t>& megabyte()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(kMiB);
        std::mt19937 rng(1);
        for (auto& b : d)
            b = static_cast<uint8_t>(rng());
        return d;
    }();
    return data;
}

// About 1 MiB of JSON shaped like a service reply: objects with strings
// (some escaped, some non-ASCII), integers, reals, booleans and nulls.
const std::string& jsonDocument()
{
    static const std::string text = [] {
        std::string s = "{\"photos\":[";
        for (int i = 0; s.size() < kMiB; ++i) {
            if (i > 0)
                s += ',';
            s += "{\"id\":" + std::to_string(1000000 + i * 7919) + ",\"title\":\"Photo n\\u00b0" + std::to_string(i) +
                " \xE2\x80\x94 caf\xC3\xA9\",\"url\":\"http:\\/\\/img.example.com\\/p\\/" + std::to_string(i) +
                ".jpg\",\"scale\":" + std::to_string(i % 100) + ".25,\"public\":" + (i % 2 ? "true" : "false") +
                ",\"tags\":[\"a\",\"b\",null],\"ratio\":1.5e-3}";
        }
        return s + "]}";
    }();
    return text;
}

void BM_SHA1_1MiB(benchmark::State& state)
{
    const auto& data = megabyte();
    uint8_t digest[20];
    for (auto _ : state) {
        SHA1Context context;
        SHA1Init(&context);
        SHA1Update(&context, data.data(), static_cast<uint32_t>(data.size()));
        SHA1Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_SHA1_1MiB);

void BM_HMAC_SHA1_1MiB(benchmark::State& state)
{
    const auto& data = megabyte();
    const std::string key = "kd94hf93k423kf44&pfkkdhi9sl3r4s00";
    uint8_t digest[20];
    for (auto _ : state) {
        hmac_sha1(data.data(), data.size(), reinterpret_cast<const uint8_t*>(key.data()), key.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_HMAC_SHA1_1MiB);

void BM_Base64EncodeData_1MiB(benchmark::State& state)
{
    const auto& data = megabyte();
    size_t needed = 0;
    Base64EncodedSize(data.size(), &needed);
    std::vector<char> out(needed);
    for (auto _ : state) {
        size_t size = out.size();
        Base64EncodeData(data.data(), data.size(), out.data(), &size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64EncodeData_1MiB);

void BM_base64forData_1MiB(benchmark::State& state)
{
    const auto& data = megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(WCHTTPRequestCodecs::base64forData(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_base64forData_1MiB);

void BM_Gunzip_JSON_1MiB(benchmark::State& state)
{
    const std::string& text = jsonDocument();
    const auto compressed = *WCHTTPRequestCodecs::compressData(fnd::Data(text.begin(), text.end()));
    for (auto _ : state)
        benchmark::DoNotOptimize(WCHTTPRequestCodecs::uncompressZippedData(compressed));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Gunzip_JSON_1MiB);

void BM_JSONParse_1MiB(benchmark::State& state)
{
    const std::string& text = jsonDocument();
    for (auto _ : state) {
        QJJsonParser parser;
        auto value = parser.objectWithString(text);
        if (!value)
            state.SkipWithError(parser.error().c_str());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JSONParse_1MiB);

void BM_JSONWrite_1MiB(benchmark::State& state)
{
    const std::string& text = jsonDocument();
    QJJsonParser parser;
    const fnd::Value value = *parser.objectWithString(text);
    for (auto _ : state) {
        QJJsonWriter writer;
        benchmark::DoNotOptimize(writer.dataWithObject(value));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JSONWrite_1MiB);

// A 64 MiB file of random bytes in the temporary folder, made once.
const std::string& largeUpload()
{
    static const std::string path = [] {
        std::string p = fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), "bench-upload.bin");
        std::vector<uint8_t> bytes;
        bytes.reserve(64 * kMiB);
        for (int i = 0; i < 64; ++i)
            bytes.insert(bytes.end(), megabyte().begin(), megabyte().end());
        fnd::FileManager::writeFile(p, bytes);
        return p;
    }();
    return path;
}

// The baseline: the file copied by the file manager.
void BM_CopyItem_64MiB(benchmark::State& state)
{
    const std::string copy = largeUpload() + ".copy";
    for (auto _ : state) {
        if (!fnd::FileManager::copyItem(largeUpload(), copy))
            state.SkipWithError("copy failed");
        state.PauseTiming();
        fnd::FileManager::removeItem(copy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64 * kMiB));
}
BENCHMARK(BM_CopyItem_64MiB)->Unit(benchmark::kMillisecond);

// A value and the file as a multipart body in a temporary file: the scan of
// the file for the boundary and its copy into the body.
void BM_MultipartBodyOnDisk_64MiB(benchmark::State& state)
{
    for (auto _ : state) {
        auto request = WCFormDataRequest::requestWithURL(fnd::URL::parse("http://127.0.0.1/upload").value());
        request->addPostValue(fnd::Value(std::string("holiday")), "title");
        request->addFile(largeUpload(), "photo");
        request->buildPostBody();
        if (request->postLength() < 64 * kMiB)
            state.SkipWithError("the body is short");
        state.PauseTiming();
        request->removePostDataFile();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64 * kMiB));
}
BENCHMARK(BM_MultipartBodyOnDisk_64MiB)->Unit(benchmark::kMillisecond);

// --- a download to a file ---

constexpr size_t kDownloadLength = 64 * kMiB;

const std::vector<uint8_t>& downloadBody()
{
    static const std::vector<uint8_t> body = [] {
        std::vector<uint8_t> bytes;
        bytes.reserve(kDownloadLength);
        while (bytes.size() < kDownloadLength)
            bytes.insert(bytes.end(), megabyte().begin(), megabyte().end());
        return bytes;
    }();
    return body;
}

std::string downloadDestination()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), "bench-download.bin");
}

// The response without a network: a header announcing the body, then the
// body as fast as the engine reads it, all of it waiting from the start (a
// network that keeps up), an event posted on the loop the stream is
// scheduled on after each one handled while bytes remain.
class BodyOnlyStream final : public WCReadStream, public std::enable_shared_from_this<BodyOnlyStream> {
public:
    void setValidatesCertificateChain(bool) override {}
    void setShouldPersistConnection(bool) override {}
    void setConnectionID(int64_t) override {}
    void setProxy(net::ProxyEntry) override {}
    void setClient(unsigned, Client client) override { client_ = std::move(client); }
    void scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode) override
    {
        loop_ = &loop;
        mode_ = mode;
    }
    void unscheduleFromRunLoop(fnd::RunLoop&, std::string_view) override {}
    bool open() override
    {
        postEvent();
        return true;
    }
    bool hasBytesAvailable() const override { return offset_ < downloadBody().size(); }
    ssize_t read(uint8_t* buffer, size_t size) override
    {
        const size_t count = std::min(size, downloadBody().size() - offset_);
        std::copy_n(downloadBody().data() + offset_, count, buffer);
        offset_ += count;
        return static_cast<ssize_t>(count);
    }
    std::optional<fnd::Error> error() const override { return std::nullopt; }
    std::optional<net::HTTPMessage> responseHeader() const override
    {
        auto header = net::HTTPMessage::response();
        header.setStatus("HTTP/1.1", 200, "HTTP/1.1 200 OK");
        header.setHeaderField("Content-Length", std::to_string(kDownloadLength));
        header.setHeaderField("Connection", "close");
        header.setHeaderComplete(true);
        return header;
    }
    uint64_t bodyBytesWritten() const override { return 0; }
    void close() override { client_ = nullptr; }

private:
    void postEvent()
    {
        std::weak_ptr<BodyOnlyStream> weak = shared_from_this();
        loop_->post(
            [weak] {
                auto stream = weak.lock();
                if (!stream || !stream->client_)
                    return;
                const bool more = stream->hasBytesAvailable();
                stream->client_(more ? fnd::kStreamEventHasBytesAvailable : fnd::kStreamEventEndEncountered);
                if (more)
                    stream->postEvent();
            },
            mode_);
    }

    Client client_;
    fnd::RunLoop* loop_ = nullptr;  // the bench's own loop, which outlives every request
    std::string mode_;
    size_t offset_ = 0;
};

// The engine's whole road: chunks read, written to a temporary file, moved to the destination.
void BM_DownloadToFile_64MiB(benchmark::State& state)
{
    downloadBody();
    WCHTTPRequest::setReadStreamFactory([](net::HTTPMessage, std::unique_ptr<fnd::InputStream>) {
        return std::shared_ptr<WCReadStream>(std::make_shared<BodyOnlyStream>());
    });
    for (auto _ : state) {
        auto request = WCHTTPRequest::requestWithURL(fnd::URL::parse("http://127.0.0.1/download"));
        request->setDownloadDestinationPath(downloadDestination());
        request->startSynchronous();
        if (request->error())
            state.SkipWithError(request->error()->localizedDescription().c_str());
        state.PauseTiming();
        fnd::FileManager::removeItem(downloadDestination());
        state.ResumeTiming();
    }
    WCHTTPRequest::setReadStreamFactory(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadLength));
}
BENCHMARK(BM_DownloadToFile_64MiB)->Unit(benchmark::kMillisecond);

// The floor: the same bytes written to a new file with plain writes of the
// engine's read size; with `copied`, each chunk is first copied into a
// buffer, as any stream's read copies it.
void plainWrites(benchmark::State& state, bool copied)
{
    const auto& body = downloadBody();
    const size_t chunk = WCHTTPRequest::readChunkSize(kDownloadLength);
    std::vector<uint8_t> buffer(chunk);
    for (auto _ : state) {
        const int fd = ::open(downloadDestination().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (size_t offset = 0; offset < body.size(); offset += chunk) {
            const size_t count = std::min(chunk, body.size() - offset);
            const uint8_t* bytes = body.data() + offset;
            if (copied)
                bytes = std::copy_n(bytes, count, buffer.data()) - count;
            if (::write(fd, bytes, count) < 0)
                state.SkipWithError("write failed");
        }
        ::close(fd);
        state.PauseTiming();
        fnd::FileManager::removeItem(downloadDestination());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadLength));
}

void BM_PlainWrites_64MiB(benchmark::State& state) { plainWrites(state, false); }
BENCHMARK(BM_PlainWrites_64MiB)->Unit(benchmark::kMillisecond);

void BM_CopiedPlainWrites_64MiB(benchmark::State& state) { plainWrites(state, true); }
BENCHMARK(BM_CopiedPlainWrites_64MiB)->Unit(benchmark::kMillisecond);

}  // namespace
