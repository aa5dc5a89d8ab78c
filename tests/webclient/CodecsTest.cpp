#include "webclient/WCHTTPRequestCodecs.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

namespace {

using Codecs = WCHTTPRequestCodecs;

fnd::Data readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return fnd::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const fnd::Data& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

fnd::Data fixture(const std::string& name) { return readFile(testing_support::fixturePath("webclient/" + name)); }

fnd::Data randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    fnd::Data d(n);
    for (auto& b : d)
        b = static_cast<uint8_t>(rng());
    return d;
}

TEST(Gunzip, DecodesGzipAndZlibFixtures)
{
    const fnd::Data expected = fixture("lines.txt");
    ASSERT_FALSE(expected.empty());
    for (const char* name : {"lines.txt.gz", "lines.txt.zlib"}) {
        SCOPED_TRACE(name);
        const fnd::Data compressed = fixture(name);
        ASSERT_FALSE(compressed.empty());
        EXPECT_EQ(Codecs::uncompressZippedData(compressed), expected);

        // Cut anywhere short of the end, the body is refused.
        for (size_t cut : {size_t{1}, size_t{2}, size_t{10}, compressed.size() / 2, compressed.size() - 1}) {
            fnd::Data truncated(compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_EQ(Codecs::uncompressZippedData(truncated), std::nullopt) << "cut at " << cut;
        }
    }
}

TEST(Gunzip, EmptyGarbageAndOneByteInputs)
{
    EXPECT_EQ(Codecs::uncompressZippedData({}), fnd::Data{});
    const std::string garbage = "this is not compressed at all";
    EXPECT_EQ(Codecs::uncompressZippedData(fnd::Data(garbage.begin(), garbage.end())), std::nullopt);
    // Every single byte, the gzip and zlib magic included, ends without looping.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Codecs::uncompressZippedData(fnd::Data{static_cast<uint8_t>(b)}), std::nullopt) << b;
}

TEST(Gunzip, RoundTripsThroughTheEncoder)
{
    for (size_t n : {size_t{1}, size_t{100}, size_t{16384}, size_t{16385}, size_t{300000}}) {
        SCOPED_TRACE(n);
        fnd::Data original = randomBytes(n, static_cast<uint32_t>(n));
        std::optional<fnd::Data> compressed = Codecs::compressData(original);
        ASSERT_TRUE(compressed);
        ASSERT_GE(compressed->size(), 18u);
        EXPECT_EQ((*compressed)[0], 0x1f);  // a gzip wrapper
        EXPECT_EQ((*compressed)[1], 0x8b);
        EXPECT_EQ(Codecs::uncompressZippedData(*compressed), original);
    }
    EXPECT_EQ(Codecs::compressData({}), fnd::Data{});
}

TEST(Gunzip, ADecompressionBombIsCutOffAtTheLimit)
{
    // 64 MiB and one byte of zeros compress to about 64 KiB.
    const size_t limit = Codecs::kDefaultMaximumUncompressedSize;
    fnd::Data zeros(limit + 1, 0);
    std::optional<fnd::Data> bomb = Codecs::compressData(zeros);
    ASSERT_TRUE(bomb);
    EXPECT_LT(bomb->size(), 200u * 1024);
    zeros.clear();
    zeros.shrink_to_fit();
    EXPECT_EQ(Codecs::uncompressZippedData(*bomb), std::nullopt);

    // A caller-set limit: exactly at the limit decodes, one byte over does not.
    fnd::Data kilobyte(1024, 'k');
    std::optional<fnd::Data> small = Codecs::compressData(kilobyte);
    ASSERT_TRUE(small);
    EXPECT_EQ(Codecs::uncompressZippedData(*small, 1024), kilobyte);
    EXPECT_EQ(Codecs::uncompressZippedData(*small, 1023), std::nullopt);
    EXPECT_EQ(Codecs::uncompressZippedData(*small, 0), std::nullopt);
}

TEST(GunzipFiles, ReturnCodes)
{
    const std::string folder = testing_support::makeTempFolder("gz");
    const std::string out = folder + "/out.txt";
    const std::string expected = testing_support::fixturePath("webclient/lines.txt");

    EXPECT_EQ(Codecs::uncompressZippedDataFromFile(testing_support::fixturePath("webclient/lines.txt.gz"), out), 0);
    EXPECT_EQ(readFile(out), readFile(expected));
    EXPECT_EQ(Codecs::uncompressZippedDataFromFile(testing_support::fixturePath("webclient/lines.txt.zlib"), out), 0);
    EXPECT_EQ(readFile(out), readFile(expected));

    // The destination cannot be created.
    EXPECT_EQ(Codecs::uncompressZippedDataFromFile(testing_support::fixturePath("webclient/lines.txt.gz"),
                                                   folder + "/missing/out.txt"),
              1);
    // The source cannot be read.
    EXPECT_EQ(Codecs::uncompressZippedDataFromFile(folder + "/no-such-file.gz", out), -1);
    EXPECT_EQ(Codecs::uncompressZippedDataFromFile(folder, out), -1);  // a folder reads with an error

    // Truncated: the stream end is never reached.
    fnd::Data gz = fixture("lines.txt.gz");
    ASSERT_GT(gz.size(), 4u);
    gz.erase(gz.end() - 4, gz.end());
    writeFile(folder + "/cut.gz", gz);
    EXPECT_EQ(Codecs::uncompressZippedDataFromFile(folder + "/cut.gz", out), -3);
    writeFile(folder + "/empty.gz", {});
    EXPECT_EQ(Codecs::uncompressZippedDataFromFile(folder + "/empty.gz", out), -3);

    // Corrupt: zlib's data error.
    const std::string text = "plain text, not gzip";
    writeFile(folder + "/plain.gz", fnd::Data(text.begin(), text.end()));
    EXPECT_EQ(Codecs::uncompressZippedDataFromFile(folder + "/plain.gz", out), Z_DATA_ERROR);

    // A write error: the destination descriptor refuses writes.
    int source = ::open(testing_support::fixturePath("webclient/lines.txt.gz").c_str(), O_RDONLY);
    int readOnly = ::open((folder + "/plain.gz").c_str(), O_RDONLY);
    ASSERT_GE(source, 0);
    ASSERT_GE(readOnly, 0);
    EXPECT_EQ(Codecs::uncompressZippedDataFromSource(source, readOnly), -1);
    ::close(source);
    ::close(readOnly);
}

TEST(GunzipFiles, CompressAndDecompressLargeFilesInChunks)
{
    const std::string folder = testing_support::makeTempFolder("gz");
    // Highly compressible and random parts, spanning many 16 KiB chunks; also
    // an exact multiple of the chunk size and an empty file.
    for (size_t n : {size_t{0}, size_t{16384} * 4, size_t{200001}}) {
        SCOPED_TRACE(n);
        fnd::Data original = randomBytes(n, 7);
        for (size_t i = 0; i < n / 2; ++i)
            original[i] = static_cast<uint8_t>(i % 7);
        writeFile(folder + "/in.bin", original);
        ASSERT_EQ(Codecs::compressDataFromFile(folder + "/in.bin", folder + "/in.bin.gz"), 0);
        fnd::Data compressed = readFile(folder + "/in.bin.gz");
        EXPECT_EQ(Codecs::uncompressZippedData(compressed, n + 1), original);
        ASSERT_EQ(Codecs::uncompressZippedDataFromFile(folder + "/in.bin.gz", folder + "/out.bin"), 0);
        EXPECT_EQ(readFile(folder + "/out.bin"), original);
    }
    EXPECT_EQ(Codecs::compressDataFromFile(folder + "/in.bin", folder + "/missing/x.gz"), 1);
    EXPECT_EQ(Codecs::compressDataFromFile(folder + "/nothing", folder + "/x.gz"), -1);
}

TEST(HTTPDate, BothFormsParseAndOthersAreRefused)
{
    const double expected = 784111777;  // 1994-11-06 08:49:37 UTC
    auto seconds = [](std::string_view text) -> std::optional<double> {
        auto date = Codecs::dateFromRFC1123String(text);
        if (!date)
            return std::nullopt;
        return date->timeIntervalSince1970();
    };
    EXPECT_EQ(seconds("Sun, 06 Nov 1994 08:49:37 GMT"), expected);
    EXPECT_EQ(seconds("06 Nov 1994 08:49 GMT"), expected - 37);
    EXPECT_EQ(seconds("Sun, 06 Nov 1994 08:49 GMT"), expected - 37);
    EXPECT_EQ(seconds("06 Nov 1994 08:49:37 GMT"), expected);
    EXPECT_EQ(seconds("Sun, 06 Nov 1994 09:49:37 GMT+01:00"), std::nullopt);  // three colons: no seconds field
    EXPECT_EQ(seconds("Sun, 06 Nov 1994 03:49:37 EST"), expected);
    EXPECT_EQ(seconds("Sun, 06 Nov 1994 09:49:37 +0100"), expected);
    EXPECT_EQ(seconds("Thu, 29 Feb 2024 00:00:00 GMT"), 1709164800);
    EXPECT_EQ(seconds("Thu, 01 Jan 1970 00:00:00 GMT"), 0);

    const char* refused[] = {
        "Sunday, 06-Nov-94 08:49:37 GMT",  // RFC 850
        "Sun Nov  6 08:49:37 1994",        // asctime
        "",
        "Sun, 06 Nov 1994 08:49:37",  // no zone
        "Sun, 06 Nov 1994 08:49:37 XYZ",
        "Sun, 31 Nov 1994 08:49:37 GMT",  // no such day
        "Sat, 29 Feb 2023 08:49:37 GMT",
        "Sun, 06 Nov 1994 24:00:00 GMT",
        "Sun, 06 Nov 1994 08:60:00 GMT",
        "Sun, 06 Foo 1994 08:49:37 GMT",
        "Sun, 06 Nov 94 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 GMT trailing",
        "Xyz, 06 Nov 1994 08:49:37 GMT",
    };
    for (const char* text : refused)
        EXPECT_EQ(seconds(text), std::nullopt) << text;
}

TEST(UserAgent, NameVersionAndPlatform)
{
    const Codecs::PlatformFacts facts{"x86_64", "Linux", "6.1.0", "en_GB"};
    auto agent = [&](fnd::Value info) { return Codecs::defaultUserAgentString(info, facts); };

    EXPECT_EQ(agent(fnd::Value::dictionary({{"CFBundleDisplayName", "Kestrova"},
                                            {"CFBundleName", "kestrova-bin"},
                                            {"CFBundleShortVersionString", "1.2"},
                                            {"CFBundleVersion", "345"}})),
              "Kestrova 1.2 rv:345 (x86_64; Linux 6.1.0; en_GB)");
    EXPECT_EQ(agent(fnd::Value::dictionary(
                  {{"CFBundleName", "Kestrova"}, {"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", "1.2"}})),
              "Kestrova 1.2 (x86_64; Linux 6.1.0; en_GB)");
    EXPECT_EQ(agent(fnd::Value::dictionary({{"CFBundleName", "Kestrova"}, {"CFBundleVersion", "345"}})),
              "Kestrova 345 (x86_64; Linux 6.1.0; en_GB)");
    EXPECT_EQ(agent(fnd::Value::dictionary({{"CFBundleName", "Kestrova"}, {"CFBundleShortVersionString", "1.2"}})),
              "Kestrova 1.2 (x86_64; Linux 6.1.0; en_GB)");
    EXPECT_EQ(agent(fnd::Value::dictionary({{"CFBundleShortVersionString", "1.2"}})), std::nullopt);
    EXPECT_EQ(agent(fnd::Value()), std::nullopt);
    // A line break from any source cannot split the header.
    EXPECT_EQ(agent(fnd::Value::dictionary({{"CFBundleName", "Kes\r\ntrova"}, {"CFBundleVersion", "1"}})),
              "Kes  trova 1 (x86_64; Linux 6.1.0; en_GB)");

    // The main bundle names the application.
    auto fromBundle = Codecs::defaultUserAgentString();
    ASSERT_TRUE(fromBundle);
    EXPECT_EQ(fromBundle->rfind("Kestrova ", 0), 0u) << *fromBundle;

    // The running system's facts are filled in.
    auto current = Codecs::PlatformFacts::current();
    EXPECT_FALSE(current.systemName.empty());
    EXPECT_FALSE(current.localeIdentifier.empty());
}

TEST(MimeType, ExtensionTableAndFallback)
{
    const std::string folder = testing_support::makeTempFolder("mime");
    const std::pair<const char*, const char*> cases[] = {
        {"photo.jpg", "image/jpeg"},
        {"photo.JPEG", "image/jpeg"},
        {"image.png", "image/png"},
        {"notes.txt", "text/plain"},
        {"data.json", "application/json"},
        {"thing.qqq", "application/octet-stream"},
        {"no-extension", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) {
        writeFile(folder + "/" + name, fnd::Data{1});
        EXPECT_EQ(Codecs::mimeTypeForFileAtPath(folder + "/" + name), type) << name;
    }
    EXPECT_EQ(Codecs::mimeTypeForFileAtPath(folder + "/absent.jpg"), std::nullopt);
    EXPECT_EQ(Codecs::mimeTypeForFileAtPath(""), std::nullopt);
}

}  // namespace
