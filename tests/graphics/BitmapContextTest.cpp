#include "GraphicsTestUtil.h"

#include "graphics/BitmapContext.h"
#include "graphics/ImageContext.h"
#include "graphics/PixelConvert.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gfx;
using gfx_test::allPixels;
using gfx_test::argbBitmap;
using gfx_test::pixelAt;

namespace {
const uint8_t* pixel(const BitmapContext& c, int x, int y)
{
    return c.data() + size_t(y) * c.bytesPerRow() + size_t(x) * 4;
}
std::vector<uint8_t> bytesAt(const BitmapContext& c, int x, int y) { return {pixel(c, x, y), pixel(c, x, y) + 4}; }
}  // namespace

// The layouts' byte order in memory, pinned: a red fill at half alpha.
TEST(BitmapContext, LayoutsStoreBytesInTheirOrder)
{
    struct Case {
        AlphaInfo layout;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {AlphaInfo::PremultipliedFirst, {255, 255, 0, 0}},
        {AlphaInfo::PremultipliedLast, {255, 0, 0, 255}},
        {AlphaInfo::NoneSkipFirst, {255, 255, 0, 0}},
        {AlphaInfo::NoneSkipLast, {255, 0, 0, 255}},
    };
    for (const Case& k : cases) {
        auto ctx = BitmapContext::create(2, 2, k.layout).value();
        ctx->setFillColor(Color::rgba(1, 0, 0, 1));
        ctx->fillRect(Rect(0, 0, 2, 2));
        EXPECT_EQ(bytesAt(*ctx, 1, 1), k.bytes) << int(k.layout);
    }
    // Half-transparent blue over transparent black stays premultiplied.
    auto argb = BitmapContext::create(1, 1, AlphaInfo::PremultipliedFirst).value();
    argb->setFillColor(Color::rgba(0, 0, 1, 128.0f / 255));
    argb->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(bytesAt(*argb, 0, 0), (std::vector<uint8_t>{128, 0, 0, 128}));
    auto rgba = BitmapContext::create(1, 1, AlphaInfo::PremultipliedLast).value();
    rgba->setFillColor(Color::rgba(0, 0, 1, 128.0f / 255));
    rgba->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(bytesAt(*rgba, 0, 0), (std::vector<uint8_t>{0, 0, 128, 128}));
}

TEST(BitmapContext, OriginIsBottomLeft)
{
    auto ctx = BitmapContext::create(3, 2, AlphaInfo::PremultipliedFirst).value();
    ctx->setFillColor(Color::rgba(0, 1, 0, 1));
    ctx->fillRect(Rect(0, 0, 1, 1));
    // The first pixel of the last row in memory, nothing else.
    EXPECT_EQ(bytesAt(*ctx, 0, 1), (std::vector<uint8_t>{255, 0, 255, 0}));
    EXPECT_EQ(bytesAt(*ctx, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(bytesAt(*ctx, 1, 1), (std::vector<uint8_t>{0, 0, 0, 0}));
    // A translated CTM moves the fill; save/restore brings the transform back.
    ctx->saveGState();
    ctx->translateCTM(2, 1);
    ctx->fillRect(Rect(0, 0, 1, 1));
    ctx->restoreGState();
    EXPECT_EQ(bytesAt(*ctx, 2, 0), (std::vector<uint8_t>{255, 0, 255, 0}));
    EXPECT_TRUE(ctx->ctm().isIdentity());
}

TEST(BitmapContext, DrawImageIsUprightAndExact)
{
    // Top row red/green, bottom row blue/white.
    BitmapRef src = argbBitmap(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    auto ctx = BitmapContext::create(2, 2, AlphaInfo::PremultipliedFirst).value();
    ctx->drawImage(Rect(0, 0, 2, 2), *src);
    EXPECT_EQ(allPixels(*ctx->makeImage()), allPixels(*src));

    // A translucent image is composited through Cairo: still upright and exact.
    auto blended = BitmapContext::create(2, 2, AlphaInfo::PremultipliedLast).value();
    blended->setAlpha(1);
    blended->setInterpolationQuality(InterpolationQuality::None);
    blended->drawImage(Rect(0, 0, 2, 2), *argbBitmap(2, 2, {0x80800000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    EXPECT_EQ(allPixels(*blended->makeImage()),
              (std::vector<uint32_t>{0x80800000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));

    // Stretched 2x with nearest sampling: each source pixel becomes a 2x2 block.
    auto big = BitmapContext::create(4, 4, AlphaInfo::PremultipliedFirst).value();
    big->setInterpolationQuality(InterpolationQuality::None);
    big->drawImage(Rect(0, 0, 4, 4), *src);
    EXPECT_EQ(pixelAt(*big->makeImage(), 1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*big->makeImage(), 2, 1), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*big->makeImage(), 1, 2), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(*big->makeImage(), 3, 3), 0xFFFFFFFFu);
}

TEST(BitmapContext, BilinearStretchInterpolatesBetweenCentres)
{
    // 2 x 1 black | white stretched to 4 x 1: centres at 0.5..3.5 map to
    // source x 0.25, 0.75, 1.25, 1.75 -> clamped edges, then 1/4 and 3/4 blends.
    BitmapRef src = argbBitmap(2, 1, {0xFF000000, 0xFFFFFFFF});
    auto ctx = BitmapContext::create(4, 1, AlphaInfo::PremultipliedFirst).value();
    ctx->drawImage(Rect(0, 0, 4, 1), *src);
    auto out = ctx->makeImage();
    EXPECT_EQ(pixelAt(*out, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(*out, 3, 0), 0xFFFFFFFFu);
    const int g1 = int(pixelAt(*out, 1, 0) & 0xFF), g2 = int(pixelAt(*out, 2, 0) & 0xFF);
    EXPECT_NEAR(g1, 64, 1);
    EXPECT_NEAR(g2, 191, 1);
}

TEST(BitmapContext, BlendModesAlphaAndClear)
{
    auto ctx = BitmapContext::create(2, 1, AlphaInfo::PremultipliedFirst).value();
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 2, 1));
    ctx->setAlpha(0.5f);
    ctx->setFillColor(Color::black());
    ctx->fillRect(Rect(0, 0, 1, 1));
    EXPECT_NEAR(int(pixel(*ctx, 0, 0)[1]), 128, 1);
    EXPECT_EQ(pixel(*ctx, 0, 0)[0], 255);
    ctx->setAlpha(1);
    ctx->setBlendMode(BlendMode::Clear);
    ctx->fillRect(Rect(1, 0, 1, 1));
    EXPECT_EQ(bytesAt(*ctx, 1, 0), (std::vector<uint8_t>{0, 0, 0, 0}));

    // clearRect in an opaque context gives opaque black.
    auto opaque = BitmapContext::create(1, 1, AlphaInfo::NoneSkipLast).value();
    opaque->setFillColor(Color::white());
    opaque->fillRect(Rect(0, 0, 1, 1));
    opaque->clearRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(bytesAt(*opaque, 0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
}

// Fills that cover whole pixels take a short cut past Cairo; they must give
// the bytes Cairo gives. A clip over the whole canvas forces the Cairo path
// for the same fill.
TEST(BitmapContext, CoveringFillsMatchCairoByteForByte)
{
    const Rect fills[] = {Rect(0, 0, 7, 5), Rect(-0.4f, -2.3f, 7.9f, 8.2f), Rect(2, 1, 3, 3), Rect(-1.5f, 1, 3.5f, 2),
                          Rect(0.5f, 0, 7, 5)};
    for (const Rect& fill : fills) {
        std::vector<std::vector<uint8_t>> results;
        for (const bool viaCairo : {false, true}) {
            auto ctx = BitmapContext::create(7, 5, AlphaInfo::PremultipliedFirst).value();
            ctx->setFillColor(Color{0.2f, 0.6f, 0.9f, 1});
            ctx->fillRect(Rect(0, 0, 7, 5));
            if (viaCairo) {
                ctx->addEllipseInRect(Rect(-20, -20, 47, 45));
                ctx->clip();
            }
            ctx->setFillColor(Color{0.7f, 0.35f, 0.1f, 1});
            ctx->fillRect(fill);
            results.emplace_back(ctx->data(), ctx->data() + ctx->bytesPerRow() * 5);
        }
        EXPECT_EQ(results[0], results[1])
            << fill.minX() << "," << fill.minY() << " " << fill.width() << "x" << fill.height();
    }
}

TEST(BitmapContext, ClipLimitsPainting)
{
    auto ctx = BitmapContext::create(4, 4, AlphaInfo::PremultipliedFirst).value();
    ctx->clipToRect(Rect(1, 1, 2, 2));
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 4, 4));
    int painted = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            painted += pixel(*ctx, x, y)[0] == 255;
    EXPECT_EQ(painted, 4);
    EXPECT_EQ(pixel(*ctx, 0, 0)[0], 0);

    // An elliptic clip: the corners of the square stay empty, the centre is painted.
    auto round = BitmapContext::create(20, 20, AlphaInfo::PremultipliedFirst).value();
    round->addEllipseInRect(Rect(0, 0, 20, 20));
    round->clip();
    round->setFillColor(Color::white());
    round->fillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(pixel(*round, 0, 0)[0], 0);
    EXPECT_EQ(pixel(*round, 19, 19)[0], 0);
    EXPECT_EQ(pixel(*round, 10, 10)[0], 255);
}

TEST(BitmapContext, StrokesAndRoundedRects)
{
    auto ctx = BitmapContext::create(10, 10, AlphaInfo::PremultipliedFirst).value();
    ctx->setStrokeColor(Color::white());
    ctx->setLineWidth(2);
    ctx->strokeLineSegments({{0, 5}, {10, 5}});  // covers rows y 4..6 in user space
    EXPECT_EQ(pixel(*ctx, 5, 4)[0], 255);        // memory row 4 = user y 5..6
    EXPECT_EQ(pixel(*ctx, 5, 5)[0], 255);
    EXPECT_EQ(pixel(*ctx, 5, 0)[0], 0);

    auto rr = BitmapContext::create(20, 20, AlphaInfo::PremultipliedFirst).value();
    rr->addPath(Path::roundedRect(Rect(0, 0, 20, 20), 8));
    rr->setFillColor(Color::white());
    rr->fillPath();
    EXPECT_EQ(pixel(*rr, 0, 0)[0], 0);     // the corner is cut off
    EXPECT_EQ(pixel(*rr, 10, 0)[0], 255);  // the straight edge is full
    EXPECT_EQ(pixel(*rr, 10, 10)[0], 255);
}

TEST(BitmapContext, CairoEdgeConversionRoundTripsEveryLayout)
{
    const std::vector<uint8_t> src = {10, 20, 30, 40, 255, 1, 2, 3, 0, 0, 0, 0, 128, 64, 32, 16};
    for (AlphaInfo layout : {AlphaInfo::PremultipliedFirst, AlphaInfo::PremultipliedLast}) {
        std::vector<uint8_t> cairo(16), back(16);
        convertToCairo(src.data(), 16, layout, cairo.data(), 16, 4, 1);
        convertFromCairo(cairo.data(), 16, back.data(), 16, layout, 4, 1);
        EXPECT_EQ(back, src);
    }
    // Cairo's word is native-endian A<<24|R<<16|G<<8|B: bytes B, G, R, A here.
    std::vector<uint8_t> cairo(4);
    const uint8_t argb[4] = {0x11, 0x22, 0x33, 0x44};
    convertToCairo(argb, 4, AlphaInfo::PremultipliedFirst, cairo.data(), 4, 1, 1);
    EXPECT_EQ(cairo, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    const uint8_t rgba[4] = {0x22, 0x33, 0x44, 0x11};
    convertToCairo(rgba, 4, AlphaInfo::PremultipliedLast, cairo.data(), 4, 1, 1);
    EXPECT_EQ(cairo, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
}

TEST(BitmapContext, OverCallerBufferAndLimits)
{
    std::vector<uint8_t> buffer(3 * 8 * 2, 0x00);  // padded rows of 8 bytes... too short for 3 px
    EXPECT_FALSE(BitmapContext::create(buffer.data(), 3, 2, 8, AlphaInfo::PremultipliedFirst));
    std::vector<uint8_t> rows(16 * 2, 0xEE);  // 16-byte rows for 3 pixels, padding kept
    auto ctx = BitmapContext::create(rows.data(), 3, 2, 16, AlphaInfo::PremultipliedFirst).value();
    ctx->setFillColor(Color::black());
    ctx->fillRect(Rect(0, 0, 3, 2));
    EXPECT_EQ(rows[0], 255);
    EXPECT_EQ(rows[12], 0xEE);  // padding untouched
    EXPECT_EQ(rows[16 + 11], 0);

    auto huge = BitmapContext::create(100000, 100000, AlphaInfo::PremultipliedFirst);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().code, InvalidSizeError);
    EXPECT_FALSE(BitmapContext::create(0, 5, AlphaInfo::PremultipliedFirst));
}

TEST(ImageContext, NestedContextsAndScale)
{
    EXPECT_EQ(currentContext(), nullptr);
    ASSERT_TRUE(beginImageContext({4, 2}, true, 2));
    BitmapContext* outer = currentContext();
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->width(), 8);
    EXPECT_EQ(outer->height(), 4);
    outer->setFillColor(Color::white());
    outer->fillRect(Rect(0, 0, 1, 1));  // top-left point: 2 x 2 pixels at the top-left

    ASSERT_TRUE(beginImageContext({1, 1}, false, 1));
    EXPECT_NE(currentContext(), outer);
    ImageRef inner = imageFromCurrentImageContext();
    endImageContext();
    EXPECT_EQ(currentContext(), outer);
    EXPECT_EQ(inner->size(), (Size{1, 1}));

    ImageRef image = imageFromCurrentImageContext();
    endImageContext();
    EXPECT_EQ(currentContext(), nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (Size{4, 2}));
    EXPECT_EQ(pixelAt(*image->bitmap(), 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(*image->bitmap(), 2, 0), 0xFF000000u);  // opaque context starts black
    EXPECT_EQ(pixelAt(*image->bitmap(), 0, 2), 0xFF000000u);

    EXPECT_FALSE(beginImageContext({0, 10}));
    EXPECT_EQ(currentContext(), nullptr);
    // A fractional size gets whole pixels, rounded up.
    ASSERT_TRUE(beginImageContext({640, 426.67f}, false, 1));
    EXPECT_EQ(currentContext()->height(), 427);
    endImageContext();
}

TEST(BitmapContext, GradientsRespectTheirExtendOptions)
{
    const Gradient blackToWhite{{Color::black(), Color::white()}, {0, 1}};
    auto grey = [](const BitmapContext& c, int x) { return int(c.data()[size_t(x) * 4 + 1]); };
    auto alpha = [](const BitmapContext& c, int x) { return int(c.data()[size_t(x) * 4]); };
    for (unsigned options : {0u, unsigned(GradientDrawsAfterEndLocation),
                             unsigned(GradientDrawsBeforeStartLocation | GradientDrawsAfterEndLocation)}) {
        SCOPED_TRACE(options);
        auto ctx = BitmapContext::create(20, 1, AlphaInfo::PremultipliedFirst).value();
        ctx->drawLinearGradient(blackToWhite, {5, 0}, {15, 0}, options);
        EXPECT_LT(grey(*ctx, 6), grey(*ctx, 10));
        EXPECT_LT(grey(*ctx, 10), grey(*ctx, 14));
        EXPECT_EQ(alpha(*ctx, 10), 255);
        EXPECT_EQ(alpha(*ctx, 2), (options & GradientDrawsBeforeStartLocation) ? 255 : 0);
        EXPECT_EQ(alpha(*ctx, 18), (options & GradientDrawsAfterEndLocation) ? 255 : 0);
        if (options & GradientDrawsAfterEndLocation) {
            EXPECT_EQ(grey(*ctx, 18), 255);
        }
    }
    // The brush shape: solid white core, fading to nothing at radius R, nothing beyond.
    const Gradient brush{{Color::gray(1, 0.8f), Color::gray(1, 0.8f), Color::gray(1, 0)}, {0, 0.5f, 1}};
    auto ctx = BitmapContext::create(41, 1, AlphaInfo::PremultipliedFirst).value();
    ctx->drawRadialGradient(brush, {20.5f, 0.5f}, 0, {20.5f, 0.5f}, 16, GradientDrawsBeforeStartLocation);
    EXPECT_NEAR(alpha(*ctx, 20), 204, 1);
    EXPECT_NEAR(alpha(*ctx, 26), 204, 1);  // inside half the radius
    EXPECT_LT(alpha(*ctx, 34), 100);
    EXPECT_EQ(alpha(*ctx, 40), 0);
    EXPECT_EQ(alpha(*ctx, 0), 0);
}
