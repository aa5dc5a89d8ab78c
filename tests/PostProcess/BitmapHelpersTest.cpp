#include "Additional/ImageEditable.h"
#include "ImageEditorViewController/ARGBBitmapContext.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"
#include "graphics/ImageMetadata.h"
#include "graphics/Orientation.h"
#include "graphics/UIImage+VUZOptimizations.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using testing_support::LogCapture;

namespace {

// A bitmap whose pixel (x, y) is opaque with R = 10 x + 1, G = 20 y + 2, B = 3.
gfx::BitmapRef gradient(int w, int h)
{
    std::vector<uint8_t> bytes(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bytes.data() + (size_t(y) * w + x) * 4;
            p[0] = 255;
            p[1] = uint8_t(10 * x + 1);
            p[2] = uint8_t(20 * y + 2);
            p[3] = 3;
        }
    return gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value();
}

gfx::ImageRef gradientImage(int w, int h, gfx::Orientation o = gfx::Orientation::Up)
{
    return gfx::Image::make(gradient(w, h), 1, o);
}

// A resources folder of the test's own, used by the bundle look-ups.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testing_support::makeTempFolder("bundle");
        setenv("KESTROVA_RESOURCES", folder_.c_str(), 1);
    }
    void TearDown() override { setenv("KESTROVA_RESOURCES", "", 1); }
    void add(const std::string& file, const fnd::Data& bytes)
    {
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder_, file), bytes));
    }
    std::string folder_;
};

}  // namespace

TEST(ARGBBitmapContext, MakesAClearedPremultipliedFirstContextWithPackedRows)
{
    gfx::BitmapContextRef context = CreateARGBBitmapContext(5, 3);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->width(), 5);
    EXPECT_EQ(context->height(), 3);
    EXPECT_EQ(context->bytesPerRow(), 20u);
    EXPECT_EQ(context->alphaInfo(), gfx::AlphaInfo::PremultipliedFirst);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(context->data()[i], 0);
    // The caller may keep the pixels beyond the context.
    std::unique_ptr<uint8_t[]> pixels = context->releaseOwnedData();
    EXPECT_EQ(pixels.get(), context->data());
}

TEST(ARGBBitmapContext, FailuresWriteTheirExactMessageToStandardError)
{
    struct Case {
        int w, h;
        const char* message;
    } cases[] = {
        {0, 5, "Context not created!"}, {-3, 4, "Context not created!"}, {200000, 200000, "Memory not allocated!"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(CreateARGBBitmapContext(c.w, c.h));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.w << "x" << c.h;
    }
}

TEST(ImageEditable, StoresRGBAAndReadsBytesOver255WithZerosOutside)
{
    auto image = ImageEditable::create(gradientImage(3, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 3u);
    EXPECT_EQ(image->height(), 2u);
    EXPECT_EQ(image->bytesPerRow(), 12u);
    const uint8_t* p = image->data() + 1 * 12 + 2 * 4;  // pixel (2, 1)
    EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2], p[3]}), (std::vector<uint8_t>{21, 22, 3, 255}));

    const RGBTriple c = image->get_pixel_x(2, 1);
    EXPECT_EQ(c.r, 21 * (1.0f / 255.0f));
    EXPECT_EQ(c.g, 22 * (1.0f / 255.0f));
    EXPECT_EQ(c.b, 3 * (1.0f / 255.0f));
    EXPECT_EQ(image->get_alpha_x(2, 1), 1.0f);
    for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        const RGBTriple out = image->get_pixel_x(x, y);
        EXPECT_EQ(out.r + out.g + out.b, 0.0f) << x << "," << y;
        EXPECT_EQ(image->get_alpha_x(x, y), 0.0f);
    }
    EXPECT_FALSE(ImageEditable::create(nullptr));
}

TEST(ImageEditable, StretchesToARequestedSize)
{
    auto image = ImageEditable::create(gradientImage(2, 2), 6, 4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 6u);
    EXPECT_EQ(image->height(), 4u);
    EXPECT_EQ(image->get_alpha_x(5, 3), 1.0f);  // the whole buffer is covered
}

TEST(ImageEditable, BilinearReadsInterpolateAndExtrapolateAtTheFarEdge)
{
    auto image = ImageEditable::create(gradientImage(3, 2));
    ASSERT_TRUE(image);
    // u = 0.5 on three columns: X = 1.5, columns 1 and 2 blended half and half.
    RGBTriple c = image->get_pixel_u(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(c.r, (0.5f * 11 + 0.5f * 21) * (1.0f / 255.0f));
    EXPECT_FLOAT_EQ(c.g, 2 * (1.0f / 255.0f));
    // u = 1: columns 1 and 2 with fx = 2, a linear extrapolation.
    c = image->get_pixel_u(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(c.r, ((1 - 2.0f) * 11 + 2.0f * 21) * (1.0f / 255.0f));
    EXPECT_FLOAT_EQ(c.g, ((1 - 2.0f) * 2 + 2.0f * 22) * (1.0f / 255.0f));
    // Out of range and NaN are clamped to the edges.
    const RGBTriple low = image->get_pixel_u(-4.0f, std::nanf(""));
    EXPECT_FLOAT_EQ(low.r, 1 * (1.0f / 255.0f));
    EXPECT_FLOAT_EQ(low.g, 2 * (1.0f / 255.0f));
    // The relative form samples the same relative position of a frame.
    const RGBTriple rel = image->get_pixel_relative_e_x(50, 0, 100, 40);
    EXPECT_EQ(rel.r, image->get_pixel_u(0.5f, 0.0f).r);
}

TEST(ImageEditable, BilinearReadsOfOnePixelWideOrEmptyBitmapsStayInside)
{
    auto column = ImageEditable::create(gradientImage(1, 1));
    ASSERT_TRUE(column);
    for (float u : {0.0f, 0.5f, 1.0f}) {
        const RGBTriple c = column->get_pixel_u(u, u);
        EXPECT_FLOAT_EQ(c.r, 1 * (1.0f / 255.0f)) << u;
    }
    // A frame of size 0 gives infinite or NaN positions: clamped, no crash.
    EXPECT_GE(column->get_pixel_relative_e_x(3, 3, 0, 0).r, 0.0f);
}

TEST(ImageEditable, RelativeNearestReadsMapFramePositionsOntoTheBitmap)
{
    auto image = ImageEditable::create(gradientImage(4, 2));
    ASSERT_TRUE(image);
    struct Case {
        int x, y, w, h;
        int px, py;  // expected pixel, -1: zeros
    } cases[] = {
        {0, 0, 8, 4, 0, 0},  {7, 3, 8, 4, 3, 1},    {4, 2, 8, 4, 2, 1},  {8, 0, 8, 4, -1, 0},
        {5, 1, 0, 4, -1, 0}, {-20, 0, 8, 4, -1, 0}, {-1, 0, 8, 4, 0, 0},  // -0.5 has the whole part 0
    };
    for (const Case& c : cases) {
        const RGBTriple got = image->get_pixel_relative_x(c.x, c.y, c.w, c.h);
        const float alpha = image->get_alpha_relative_x(c.x, c.y, c.w, c.h);
        if (c.px < 0) {
            EXPECT_EQ(got.r + got.g + got.b + alpha, 0.0f) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(got.r, image->get_pixel_x(c.px, c.py).r) << c.x << "," << c.y;
            EXPECT_EQ(got.g, image->get_pixel_x(c.px, c.py).g) << c.x << "," << c.y;
            EXPECT_EQ(alpha, 1.0f);
        }
    }
}

TEST_F(ResourcesTest, OverlaySizeFollowsTheRequestOrItsTranspose)
{
    add("land.jpg", gfx::encodeJPEG(*gradient(8, 6), 0.9f).value());
    add("port.png", gfx::encodePNG(*gradient(6, 8)).value());  // found after "jpg" fails
    struct Case {
        const char* name;
        int w, h;
        unsigned outW, outH;
    } cases[] = {
        {"land", 2048, 1536, 2048, 1536},
        {"land", 1536, 2048, 2048, 1536},
        {"port", 2048, 1536, 1536, 2048},
        {"port", 1536, 2048, 2048, 1536},
    };
    for (const Case& c : cases) {
        auto overlay = ImageEditable::setup_overlay(c.name, c.w, c.h);
        ASSERT_TRUE(overlay) << c.name;
        EXPECT_EQ(overlay->width(), c.outW) << c.name << " " << c.w << "x" << c.h;
        EXPECT_EQ(overlay->height(), c.outH) << c.name << " " << c.w << "x" << c.h;
        EXPECT_EQ(overlay->get_alpha_x(0, 0), 1.0f);
    }
    auto own = ImageEditable::setup_overlay_e("port");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->width(), 6u);
    EXPECT_EQ(own->height(), 8u);
    EXPECT_EQ(own->data()[0], 1);  // R of pixel (0, 0), exact from the PNG
}

TEST_F(ResourcesTest, MissingOverlayIsTransparentBlackAndLogged)
{
    LogCapture log;
    auto overlay = ImageEditable::setup_overlay("nothing_here", 40, 30);
    auto own = ImageEditable::setup_overlay_e("nothing_here");
    const std::vector<std::string> lines = log.stop();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->width(), 30u);  // not known to be landscape: the transposed request
    EXPECT_EQ(overlay->height(), 40u);
    for (size_t i = 0; i < size_t(30 * 40 * 4); ++i)
        ASSERT_EQ(overlay->data()[i], 0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->width(), 0u);
    EXPECT_EQ(own->get_pixel_u(0.5f, 0.5f).r, 0.0f);
    EXPECT_EQ(own->get_pixel_x(0, 0).r, 0.0f);
    EXPECT_EQ(lines.size(), 2u);
}

TEST(UIImageVUZOptimizations, TargetSizeFitsOnlyTheLongerSideAndNeverEnlarges)
{
    struct Case {
        int W, H;
        float height, width;
        float outW, outH;
    } cases[] = {
        {3000, 2000, 2048, 2048, 2048, 2048 / 1.5f},
        {1000, 800, 2048, 2048, 1000, 800},
        {3000, 2000, 640, 640, 640, 640 / 1.5f},
        {2000, 3000, 640, 640, 640 * (2000.0f / 3000.0f), 640},
        {500, 400, 640, 640, 500, 400},
        // Only the longer side is fitted; the other may exceed its argument.
        {3000, 1000, 100, 600, 600, 200},
        {1000, 3000, 600, 100, 200, 600},
    };
    for (const Case& c : cases) {
        const gfx::Size s = UIImageVUZOptimizations::scaledSize(c.W, c.H, c.height, c.width);
        EXPECT_FLOAT_EQ(s.width, c.outW) << c.W << "x" << c.H;
        EXPECT_FLOAT_EQ(s.height, c.outH) << c.W << "x" << c.H;
    }
}

TEST(UIImageVUZOptimizations, ScaledImagesComeOutUprightInWholePixels)
{
    gfx::ImageRef big = UIImageVUZOptimizations::scaleAndRotateImage(gradientImage(3000, 2000), 2048, 2048);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->pixelWidth(), 2048);
    EXPECT_EQ(big->pixelHeight(), 1365);
    EXPECT_EQ(big->orientation(), gfx::Orientation::Up);

    const gfx::ImageRef small = gradientImage(1000, 800);
    gfx::ImageRef same = UIImageVUZOptimizations::scaleAndRotateImage(small, 2048, 2048);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->bitmap()->samePixels(*small->bitmap()));

    // A right-oriented bitmap of 2000 x 3000 shows 3000 x 2000: it comes out 640 wide.
    gfx::ImageRef turned =
        UIImageVUZOptimizations::scaleAndRotateImage(gradientImage(2000, 3000, gfx::Orientation::Right), 640, 640);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pixelWidth(), 640);
    EXPECT_EQ(turned->pixelHeight(), 426);
    EXPECT_EQ(turned->orientation(), gfx::Orientation::Up);

    // Without scaling the turn is exact.
    const gfx::ImageRef rotated = gradientImage(5, 3, gfx::Orientation::Left);
    gfx::ImageRef upright = UIImageVUZOptimizations::scaleAndRotateImage(rotated, 100, 100);
    ASSERT_TRUE(upright);
    EXPECT_TRUE(upright->bitmap()->samePixels(*gfx::applyOrientation(rotated->bitmap(), gfx::Orientation::Left)));
    EXPECT_FALSE(UIImageVUZOptimizations::scaleAndRotateImage(nullptr, 10, 10));
}

TEST(UIImageVUZOptimizations, OptimizeKeepsTheStoredBitmapAndDropsTheOrientation)
{
    const gfx::ImageRef image = gradientImage(4, 3, gfx::Orientation::Right);
    gfx::ImageRef optimized = UIImageVUZOptimizations::optimize_image(image);
    ASSERT_TRUE(optimized);
    EXPECT_EQ(optimized->orientation(), gfx::Orientation::Up);
    EXPECT_TRUE(optimized->bitmap()->samePixels(*image->bitmap()));
    EXPECT_FALSE(UIImageVUZOptimizations::optimize_image(nullptr));
}

TEST(UIImageVUZOptimizations, WritersReportEveryFailureAndKeepMetadata)
{
    const gfx::BitmapRef bitmap = gradient(6, 4);
    fnd::Data png;
    ASSERT_TRUE(UIImageVUZOptimizations::writeCGImage(bitmap, png, "public.png", fnd::Value()));
    auto decoded = gfx::decodeImage(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->type, gfx::ImageType::PNG);
    EXPECT_EQ(decoded->bitmap->pixels(gfx::AlphaInfo::PremultipliedFirst),
              bitmap->pixels(gfx::AlphaInfo::PremultipliedFirst));

    fnd::Data untouched{1, 2, 3};
    EXPECT_FALSE(UIImageVUZOptimizations::writeCGImage(bitmap, untouched, "public.tiff-of-dreams", fnd::Value()));
    EXPECT_EQ(untouched, (fnd::Data{1, 2, 3}));

    const fnd::Value properties =
        fnd::Value::dictionary({{"{TIFF}", fnd::Value::dictionary({{"Make", "Kestrova"}})},
                                {std::string(kCGImageDestinationLossyCompressionQuality), 0.5}});
    const std::string folder = testing_support::makeTempFolder("write");
    const std::string path = fnd::Paths::appendingPathComponent(folder, "out.jpg");
    ASSERT_TRUE(UIImageVUZOptimizations::writeCGImage(bitmap, path, "public.jpeg", properties));
    fnd::Value read;
    gfx::BitmapRef back = UIImageVUZOptimizations::newCGImageFromURL(path, &read);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 6);
    EXPECT_EQ(read["{TIFF}"]["Make"].string(), "Kestrova");

    // A folder that does not exist is a failure, not a silent success.
    EXPECT_FALSE(UIImageVUZOptimizations::writeCGImage(
        bitmap, fnd::Paths::appendingPathComponent(folder, "missing/out.jpg"), "public.jpeg", fnd::Value()));
    EXPECT_FALSE(
        UIImageVUZOptimizations::newCGImageFromURL(fnd::Paths::appendingPathComponent(folder, "none.jpg"), nullptr));
}

TEST(UIImageVUZOptimizations, SubimageCutsTheBitmapOrNothing)
{
    gfx::ImageRef part = UIImageVUZOptimizations::subimage_of_image(gradientImage(6, 4), gfx::Rect(2, 1, 3, 2));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->pixelWidth(), 3);
    EXPECT_EQ(part->pixelHeight(), 2);
    EXPECT_EQ(part->bitmap()->row(0)[1], 21);  // R of source pixel (2, 1)
    EXPECT_FALSE(UIImageVUZOptimizations::subimage_of_image(gradientImage(6, 4), gfx::Rect(10, 10, 2, 2)));
}

TEST(UIImageVUZOptimizations, RotationsTurnAQuarterClockwiseWithinTheImagesOwnSize)
{
    const gfx::ImageRef square = gradientImage(4, 4);
    const gfx::BitmapRef clockwise = gfx::applyOrientation(square->bitmap(), gfx::Orientation::Right);
    for (const gfx::ImageRef& turned : {UIImageVUZOptimizations::rotate_image(square, gfx::Orientation::Left),
                                        UIImageVUZOptimizations::rotate_image(square, 123.0f)}) {
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->orientation(), gfx::Orientation::Up);
        EXPECT_TRUE(turned->bitmap()->samePixels(*clockwise));
    }
    // A wider image keeps its size: the turned picture stands in the middle,
    // clear on both sides, its overhang above and below cut away.
    gfx::ImageRef wide = UIImageVUZOptimizations::rotate_image(gradientImage(4, 2), gfx::Orientation::Right);
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->pixelWidth(), 4);
    ASSERT_EQ(wide->pixelHeight(), 2);
    const std::vector<uint8_t> px = wide->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(px[(size_t(y) * 4 + size_t(x)) * 4], (x == 0 || x == 3) ? 0 : 255) << x << ", " << y;
    EXPECT_FALSE(UIImageVUZOptimizations::rotate_image(nullptr, gfx::Orientation::Up));
}
