#include "GraphicsTestUtil.h"

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"
#include "graphics/ImageCodec.h"

#include "foundation/FileManager.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>

using namespace gfx;
using gfx_test::allPixels;
using gfx_test::argbBitmap;
using gfx_test::pixelAt;

using testing_support::LogCapture;

namespace {

// A smooth, colourful test picture (JPEG-friendly), opaque.
BitmapRef gradient(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = 255;
            p[1] = uint8_t(x * 255 / (w - 1));
            p[2] = uint8_t(y * 255 / (h - 1));
            p[3] = uint8_t(128 + (x - y) / 4);
        }
    return Bitmap::create(w, h, AlphaInfo::NoneSkipFirst, std::move(px)).value();
}

void putBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace

TEST(ImageCodec, PngRoundTripIsByteIdenticalAndKeepsPremultiplication)
{
    // Every premultiplied combination that matters: transparent, low alpha
    // (where unpremultiplying loses precision unless rounded exactly), half, opaque.
    std::vector<uint8_t> argb;
    for (unsigned a : {0u, 1u, 2u, 3u, 7u, 128u, 200u, 254u, 255u})
        for (unsigned c = 0; c <= a; c += (a > 16 ? 17 : 1)) {
            argb.insert(argb.end(), {uint8_t(a), uint8_t(c), uint8_t(a - c), uint8_t(c / 2)});
        }
    const int w = int(argb.size() / 4);
    // Through a context over the caller's buffer, then its image.
    auto ctx = BitmapContext::create(argb.data(), w, 1, argb.size(), AlphaInfo::PremultipliedFirst).value();
    BitmapRef image = ctx->makeImage();
    auto png = encodePNG(*image);
    ASSERT_TRUE(png);
    const std::string path = testing_support::makeTempFolder() + "/roundtrip.png";
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, png.value()));
    auto decoded = decodeImageFile(path);
    ASSERT_TRUE(decoded) << decoded.error().localizedDescription();
    EXPECT_EQ(decoded->type, ImageType::PNG);
    EXPECT_EQ(decoded->bitmap->alphaInfo(), AlphaInfo::PremultipliedFirst);
    EXPECT_EQ(decoded->bitmap->pixels(AlphaInfo::PremultipliedFirst), argb);
    // And drawn back into an ARGB context, still the same bytes.
    std::vector<uint8_t> again(argb.size(), 0);
    auto back = BitmapContext::create(again.data(), w, 1, again.size(), AlphaInfo::PremultipliedFirst).value();
    back->setBlendMode(BlendMode::Copy);
    back->drawImage(Rect(0, 0, Float(w), 1), *decoded->bitmap);
    EXPECT_EQ(again, argb);
}

TEST(ImageCodec, OpaqueImagesStayOpaque)
{
    BitmapRef opaque = argbBitmap(2, 1, {0xFF102030, 0xFFFFFFFF});
    EXPECT_TRUE(opaque->isOpaque());
    auto png = encodePNG(*opaque).value();
    EXPECT_EQ(png[25], 2) << "colour type RGB, no alpha channel";
    auto decoded = decodeImage(png).value();
    EXPECT_EQ(decoded.bitmap->alphaInfo(), AlphaInfo::NoneSkipFirst);
    EXPECT_TRUE(decoded.bitmap->isOpaque());
    EXPECT_EQ(allPixels(*decoded.bitmap), allPixels(*opaque));

    auto jpeg = decodeImage(encodeJPEG(*opaque, 0.8f).value()).value();
    EXPECT_TRUE(jpeg.bitmap->isOpaque());
    EXPECT_EQ(jpeg.type, ImageType::JPEG);
}

TEST(ImageCodec, JpegAtFullQualityStaysClose)
{
    BitmapRef src = gradient(64, 48);
    auto bytes = encodeJPEG(*src, 1.0f);
    ASSERT_TRUE(bytes);
    auto back = decodeImage(bytes.value()).value();
    ASSERT_EQ(back.bitmap->width(), 64);
    ASSERT_EQ(back.bitmap->height(), 48);
    // Stated bound: at quality 1.0 (4:4:4, quantiser 1) no channel moves by
    // more than 3 levels and the mean error is below 1 level.
    const auto a = src->pixels(AlphaInfo::PremultipliedFirst);
    const auto b = back.bitmap->pixels(AlphaInfo::PremultipliedFirst);
    int worst = 0;
    double total = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int diff = std::abs(int(a[i]) - int(b[i]));
        worst = std::max(worst, diff);
        total += diff;
    }
    EXPECT_LE(worst, 3);
    EXPECT_LT(total / double(a.size()), 1.0);
    // Lower quality gives a smaller file.
    EXPECT_LT(encodeJPEG(*src, 0.3f).value().size(), bytes.value().size());
}

// Decoding into a caller's buffer gives decodeImage's bytes row by row, and
// refuses what it cannot fill whole without touching the buffer.
TEST(ImageCodec, JpegDecodesIntoACallersBuffer)
{
    const auto bytes = encodeJPEG(*gradient(37, 21), 0.8f).value();
    const auto reference = decodeImage(bytes).value().bitmap->pixels(AlphaInfo::NoneSkipFirst);
    constexpr size_t kRow = 37 * 4 + 12;  // rows with a gap after them
    std::vector<uint8_t> buffer(kRow * 21, 0xAB);
    ASSERT_TRUE(decodeJPEGInto(bytes, buffer.data(), kRow, 37, 21));
    for (int y = 0; y < 21; ++y) {
        EXPECT_TRUE(
            std::equal(reference.begin() + y * 37 * 4, reference.begin() + (y + 1) * 37 * 4, buffer.begin() + y * kRow))
            << "row " << y;
        EXPECT_EQ(buffer[y * kRow + 37 * 4], 0xAB) << "the gap after row " << y << " was written";
    }

    const std::vector<uint8_t> untouched(kRow * 21, 0xAB);
    buffer = untouched;
    const auto png = encodePNG(*gradient(37, 21)).value();
    struct Case {
        const char* what;
        std::span<const uint8_t> input;
        int width, height;
        size_t row;
    } cases[] = {
        {"another size", bytes, 36, 21, kRow},
        {"another height", bytes, 37, 22, kRow},
        {"short rows", bytes, 37, 21, 37 * 4 - 1},
        {"a PNG", png, 37, 21, kRow},
        {"no bytes", {}, 37, 21, kRow},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decodeJPEGInto(c.input, buffer.data(), c.row, c.width, c.height)) << c.what;
        EXPECT_EQ(buffer, untouched) << c.what;
    }
    const std::span<const uint8_t> truncated(bytes.data(), bytes.size() / 2);
    EXPECT_FALSE(decodeJPEGInto(truncated, buffer.data(), kRow, 37, 21));
}

TEST(ImageCodec, ThumbnailDecodeUsesScaledSize)
{
    auto bytes = encodeJPEG(*gradient(800, 600), 0.9f).value();
    auto thumb = decodeThumbnail(bytes, 120);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->bitmap->width(), 120);
    EXPECT_EQ(thumb->bitmap->height(), 90);
    // Never enlarged.
    auto same = decodeThumbnail(bytes, 1000).value();
    EXPECT_EQ(same.bitmap->width(), 800);
    // A PNG goes through the same resample.
    auto png = decodeThumbnail(encodePNG(*gradient(300, 100)).value(), 60).value();
    EXPECT_EQ(png.bitmap->width(), 60);
    EXPECT_EQ(png.bitmap->height(), 20);
}

TEST(ImageCodec, ExifOrientationIsRead)
{
    auto plain = encodeJPEG(*gradient(16, 8), 0.9f).value();
    // Insert an APP1 EXIF block with orientation 6 (big-endian TIFF) after SOI.
    const std::vector<uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                       0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,  0, 0, 0, 0};
    std::vector<uint8_t> rotated(plain.begin(), plain.begin() + 2);
    rotated.insert(rotated.end(), app1.begin(), app1.end());
    rotated.insert(rotated.end(), plain.begin() + 2, plain.end());
    EXPECT_EQ(readJPEGExifOrientation(rotated), 6);
    ImageRef image = Image::fromData(rotated);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->orientation(), Orientation::Right);
    EXPECT_EQ(image->size(), (Size{8, 16}));
    EXPECT_EQ(image->uprightBitmap()->width(), 8);
    // A thumbnail comes out upright.
    EXPECT_EQ(decodeThumbnail(rotated, 4).value().bitmap->height(), 4);
    EXPECT_EQ(decodeThumbnail(rotated, 4).value().bitmap->width(), 2);
    // A broken EXIF block (offsets past its end) is ignored, not followed.
    std::vector<uint8_t> broken = rotated;
    broken[2 + 4 + 6 + 7] = 0xF0;  // IFD offset far outside
    EXPECT_EQ(readJPEGExifOrientation(broken), 0);
    EXPECT_TRUE(Image::fromData(broken));
}

TEST(ImageCodec, BadInputIsAClearError)
{
    LogCapture log;
    const auto jpeg = encodeJPEG(*gradient(64, 64), 0.9f).value();
    const auto png = encodePNG(*gradient(32, 32)).value();

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    cases.push_back({"truncated JPEG", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)});
    cases.push_back({"JPEG header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)});
    {
        // The compressed data interrupted by an end marker in its middle.
        std::vector<uint8_t> bad = jpeg;
        bad[bad.size() / 2] = 0xFF;
        bad[bad.size() / 2 + 1] = 0xD9;
        cases.push_back({"JPEG data cut by a marker", bad});
    }
    cases.push_back({"truncated PNG", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)});
    {
        std::vector<uint8_t> bad = png;
        bad[png.size() - 20] ^= 0x40;  // inside the IDAT data: CRC (or zlib) mismatch
        cases.push_back({"PNG data corrupted", bad});
    }
    {
        std::vector<uint8_t> bad = png;
        bad[29] ^= 0x01;  // the IHDR CRC itself
        cases.push_back({"PNG with bad IHDR CRC", bad});
    }
    {
        // A PNG claiming 100000 x 100000 pixels, with a correct CRC.
        std::vector<uint8_t> huge = png;
        putBe32(&huge[16], 100000);
        putBe32(&huge[20], 100000);
        putBe32(&huge[29], uint32_t(crc32(0, &huge[12], 17)));
        cases.push_back({"PNG 100000 x 100000", huge});
    }
    {
        // A JPEG whose frame header claims 60000 x 60000 pixels.
        std::vector<uint8_t> huge = jpeg;
        for (size_t i = 2; i + 9 < huge.size(); ++i)
            if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
                huge[i + 5] = 0xEA, huge[i + 6] = 0x60;  // height 60000
                huge[i + 7] = 0xEA, huge[i + 8] = 0x60;  // width 60000
                break;
            }
        cases.push_back({"JPEG 60000 x 60000", huge});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto decoded = decodeImage(k.bytes);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().domain, kGraphicsErrorDomain);
        EXPECT_FALSE(decoded.error().localizedDescription().empty());
        EXPECT_FALSE(decodeThumbnail(k.bytes, 64));
        EXPECT_FALSE(decodeImageCovering(k.bytes, 64));
        const size_t before = log.lines().size();
        EXPECT_EQ(Image::fromData(k.bytes), nullptr);
        EXPECT_GT(log.lines().size(), before) << "the reason is logged";
    }
    // The size limit error says what was asked for.
    auto huge = decodeImage(cases[8].bytes);
    EXPECT_EQ(huge.error().code, InvalidSizeError);
    EXPECT_NE(huge.error().localizedDescription().find("image too large: 100000 \u00d7 100000"), std::string::npos)
        << huge.error().localizedDescription();
    // The limit is settable: the small test picture is refused below its size.
    ASSERT_EQ(maxPixelCount(), kMaxPixelCount);
    const auto info = readImageInfo(png);
    ASSERT_TRUE(info);
    setMaxPixelCount(uint64_t(info->width) * uint64_t(info->height) - 1);
    auto refused = decodeImage(png);
    setMaxPixelCount(kMaxPixelCount);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().localizedDescription().find("image too large"), std::string::npos);
    EXPECT_TRUE(decodeImage(png));
    // Stray bytes between markers (as some cameras write) leave the picture
    // whole: it decodes, with the warning logged.
    std::vector<uint8_t> stray = jpeg;
    for (size_t i = 2; i + 1 < stray.size(); ++i)
        if (stray[i] == 0xFF && stray[i + 1] == 0xDA) {
            stray.insert(stray.begin() + long(i), {0x00, 0x00, 0x00});
            break;
        }
    const size_t before = log.lines().size();
    auto strayDecoded = decodeImage(stray);
    ASSERT_TRUE(strayDecoded) << strayDecoded.error().localizedDescription();
    EXPECT_EQ(strayDecoded->bitmap->width(), 64);
    EXPECT_GT(log.lines().size(), before);
    // A zero-byte and a missing file.
    const std::string folder = testing_support::makeTempFolder();
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(folder + "/zero.jpg", std::string_view()));
    EXPECT_FALSE(decodeImageFile(folder + "/zero.jpg"));
    EXPECT_EQ(Image::fromFile(folder + "/missing.png"), nullptr);
}

TEST(ImageCodec, CameraPhotographsDecodeAndReencode)
{
    const std::filesystem::path folder = "/usr/share/backgrounds/mate";
    std::vector<std::filesystem::path> photos;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            if (entry.path().extension() == ".jpg" && entry.file_size() > 500 * 1024)
                photos.push_back(entry.path());
    if (photos.empty())
        GTEST_SKIP() << "no camera photographs: install the mate-backgrounds package for this test";
    std::sort(photos.begin(), photos.end());
    if (photos.size() > 3)
        photos.resize(3);
    for (const auto& path : photos) {
        SCOPED_TRACE(path.string());
        auto decoded = decodeImageFile(path.string());
        ASSERT_TRUE(decoded) << decoded.error().localizedDescription();
        const BitmapRef& bitmap = decoded->bitmap;
        EXPECT_GT(uint64_t(bitmap->width()) * bitmap->height(), 2'000'000u);
        auto jpeg = encodeJPEG(*bitmap, 0.9f);
        ASSERT_TRUE(jpeg);
        auto again = decodeImage(jpeg.value()).value();
        EXPECT_EQ(again.bitmap->width(), bitmap->width());
        EXPECT_EQ(again.bitmap->height(), bitmap->height());
        // Spot check: the re-encoded centre pixel is close to the original.
        const uint32_t p = pixelAt(*bitmap, bitmap->width() / 2, bitmap->height() / 2);
        const uint32_t q = pixelAt(*again.bitmap, bitmap->width() / 2, bitmap->height() / 2);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((q >> shift) & 0xFF), 12);
        auto thumb = decodeThumbnail(fnd::FileManager::readFile(path.string()).value(), 256).value();
        EXPECT_EQ(std::max(thumb.bitmap->width(), thumb.bitmap->height()), 256);
    }
}

TEST(ImageCodec, WritesFilesByType)
{
    const std::string folder = testing_support::makeTempFolder();
    BitmapRef bitmap = gradient(20, 10);
    ASSERT_TRUE(writeImageFile(folder + "/a.png", *bitmap, imageTypeFromIdentifier(kTypePNG)));
    ASSERT_TRUE(writeImageFile(folder + "/a.jpg", *bitmap, imageTypeFromIdentifier(kTypeJPEG), 0.5f));
    EXPECT_EQ(decodeImageFile(folder + "/a.png")->bitmap->pixels(AlphaInfo::NoneSkipFirst),
              bitmap->pixels(AlphaInfo::NoneSkipFirst));
    EXPECT_EQ(decodeImageFile(folder + "/a.jpg")->type, ImageType::JPEG);
    EXPECT_EQ(readImageInfo(fnd::FileManager::readFile(folder + "/a.jpg").value())->width, 20);
    auto gif = writeImageFile(folder + "/a.gif", *bitmap, ImageType::GIF);
    ASSERT_FALSE(gif);
    EXPECT_EQ(gif.error().code, UnsupportedFormatError);
    EXPECT_FALSE(fnd::FileManager::fileExists(folder + "/a.gif"));
    // A folder that does not exist: an error naming the failure, no crash.
    EXPECT_FALSE(writeImageFile(folder + "/no/such/folder/a.png", *bitmap, ImageType::PNG));
}
