#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcessWorkers.h"
#include "PostProcess/PostProcesses/PP_Edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace pixel_effect_test;

class EdgesTest : public PixelEffectTest {};

std::shared_ptr<PP_Edges> edges(int type)
{
    auto effect = std::make_shared<PP_Edges>(nullptr, 0);
    effect->set_type(type);
    return effect;
}

TEST_F(EdgesTest, AnUnknownVariantHasNoParametersAndDrawsBlack)
{
    PP_Edges none(nullptr, 0);
    none.set_type(6);
    EXPECT_EQ(none.get_categorie(), "none");
    EXPECT_EQ(none.param_1(), nullptr);
    EXPECT_EQ(none.param_2(), nullptr);
    EXPECT_EQ(runOn(std::shared_ptr<PP_Edges>(edges(6)),
                    makePhoto(4, 4,
                              [](int, int) {
                                  return Rgb{9, 9, 9};
                              }))
                  .at(1, 1),
              (Rgb{0, 0, 0}));
}

// A one-colour photo has no edges anywhere, the border included (reads
// beyond it repeat the edge pixels).
TEST_F(EdgesTest, FlatPhotoGivesEachLooksFlatValueEverywhere)
{
    const Rgb colour{100, 150, 200};
    const RGBTriple c = readBytes(colour);
    const struct {
        int type;
        Rgb want;
    } cases[] = {
        {0, stored({1.0f, 1.0f, 1.0f})},                    // 1 before contrast, then 0.5 x 1 + 0.5
        {1, Rgb{0, 0, 0}},                                  // nothing lighter than its surroundings
        {2, stored({c.r * 0.5f, c.g * 0.5f, c.b * 0.5f})},  // C x Background
        {3, Rgb{0, 0, 0}},                                  // no spread in the window
        {4, stored({0.5f, 0.5f, 0.5f})},                    // the Background level
        {5, stored({0.5f, 0.5f, 0.5f})},
    };
    const auto photo = makePhoto(12, 9, [&](int, int) { return colour; });
    for (const auto& k : cases) {
        auto effect = edges(k.type);
        const Picture out = runOn(effect, photo);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(out.at(x, y), k.want) << effect->get_name() << " at " << x << ", " << y;
    }
}

TEST_F(EdgesTest, ArtContoursAcrossAHardEdgeReachFullBrightness)
{
    const Picture out = runOn(edges(3), makePhoto(12, 6, [](int x, int) {
                                  return x < 6 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
                              }));
    // The window x - 3 .. x + 2 straddles the edge for x = 4 .. 8.
    EXPECT_EQ(out.at(6, 3), (Rgb{255, 255, 255}));
    EXPECT_EQ(out.at(4, 3), (Rgb{255, 255, 255}));
    EXPECT_EQ(out.at(3, 3), (Rgb{0, 0, 0}));
    EXPECT_EQ(out.at(9, 3), (Rgb{0, 0, 0}));
}

TEST_F(EdgesTest, ReliefIsLitFromTheLeft)
{
    const Rgb dark{0, 0, 0}, light{255, 255, 255};
    // Dark Engraving at Amount 2: light on the left of an edge gives a bright
    // relief, light on the right a dark one.
    const Picture lightLeft = runOn(edges(2), makePhoto(10, 5, [&](int x, int) { return x < 5 ? light : dark; }));
    EXPECT_EQ(lightLeft.at(5, 2), (Rgb{255, 255, 255}));
    const Picture lightRight = runOn(edges(2), makePhoto(10, 5, [&](int x, int) { return x < 5 ? dark : light; }));
    EXPECT_EQ(lightRight.at(5, 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(lightRight.at(0, 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(lightRight.at(9, 2), stored({0.5f, 0.5f, 0.5f}));
}

TEST_F(EdgesTest, FirstBumpMapAtAmountOneComparesDirectNeighboursOnly)
{
    // One bright column at x = 5 on black.
    const auto photo = makePhoto(11, 5, [](int x, int) { return x == 5 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; });
    auto one = edges(4);
    one->param_1()->setValue(1.0f);
    const Picture a1 = runOn(one, photo);
    EXPECT_EQ(a1.at(3, 2), stored({0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(a1.at(4, 2), (Rgb{0, 0, 0}));        // 0 - 1 + 0.5
    EXPECT_EQ(a1.at(6, 2), (Rgb{255, 255, 255}));  // 1 - 0 + 0.5
    const Picture a2 = runOn(edges(4), photo);     // Amount 2 reaches column 5 from 3
    EXPECT_EQ(a2.at(3, 2), (Rgb{0, 0, 0}));
}

TEST_F(EdgesTest, ContoursMarkDarkerAndLighterSpots)
{
    const Picture darkDot = runOn(edges(0), makePhoto(9, 9, [](int x, int y) {
                                      return x == 4 && y == 4 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
                                  }));
    EXPECT_LT(darkDot.at(4, 4).r, 200);
    EXPECT_EQ(darkDot.at(0, 0), (Rgb{255, 255, 255}));
    const Picture lightDot = runOn(edges(1), makePhoto(9, 9, [](int x, int y) {
                                       return x == 4 && y == 4 ? Rgb{0, 200, 0} : Rgb{0, 0, 0};
                                   }));
    EXPECT_EQ(lightDot.at(4, 4), (Rgb{0, 255, 0}));
    EXPECT_EQ(lightDot.at(0, 0), (Rgb{0, 0, 0}));
}

// The contour looks, "Art Contours" and the reliefs compute the
// neighbourhoods of a span of a row together. For values across the slider
// and beyond it (where a span hands back to the pixel), at full size and on
// preview grids of several steps, the bands on four threads must give the
// column loop's bytes; also on photos narrower than the windows, where
// every span starts and ends at a border.
TEST_F(EdgesTest, SpansGiveTheColumnLoopsBytesAcrossTheParameters)
{
    const engine_test::DefaultRunsOnExit restore;
    const PhotoFn colour = [](int x, int y) {
        return Rgb{uint8_t(x * 37 + y * 11), uint8_t(x * x + y * 7), uint8_t((x ^ y) * 13 + (y > 20 ? 200 : 0))};
    };
    auto run = [&](const gfx::ImageRef& photo, int type, float value, bool preview, bool serial) {
        PostProcess::setSerialReferenceRuns(serial);
        PostProcessWorkers::shared().setThreadCount(serial ? 1 : 4);
        auto effect = edges(type);
        effect->on_preview_entered();
        effect->param_1()->setValue(value);
        const PostProcessRunOutcome out = PostProcessCatalogue::run(effect, photo, preview);
        EXPECT_TRUE(out.image) << out.failure;
        return out.image ? out.image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst) : std::vector<uint8_t>();
    };
    for (const auto& [w, h] : {std::pair{131, 29}, std::pair{5, 3}, std::pair{1, 7}}) {
        const auto photo = makePhoto(w, h, colour);
        for (const int type : {0, 1, 2, 3, 4, 5})
            for (const float value : {0.5f, 1.0f, 2.0f, 3.0f, 4.5f, 6.0f, 8.0f, 9.0f, 25.0f})
                for (const int previewWidth : {0, 64, 43, 32, 26, 8, 6}) {
                    gPreviewWidth = previewWidth > 0 ? previewWidth : 640;
                    gPreviewHeight = previewWidth > 0 ? previewWidth : 480;
                    const bool preview = previewWidth > 0;
                    const std::vector<uint8_t> serial = run(photo, type, value, preview, true);
                    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + ", variant " + std::to_string(type) +
                                 ", value " + std::to_string(value) +
                                 (preview ? ", preview step " + std::to_string(g_preview_step_x) : ", full"));
                    ASSERT_FALSE(serial.empty());
                    EXPECT_TRUE(run(photo, type, value, preview, false) == serial) << "the pixels differ";
                }
    }
}

// An Amount far beyond the slider must not make the contour looks' box
// walk (2d)^2 pixels per pixel. Their box reads are clamped, so a box past
// the borders weighs the border pixels more; the result is that mean
// exactly, for a box just wider than the image and for one reaching a
// million pixels beyond it, as the formula gives it read pixel by pixel
// (per axis: how often each column and row is read).
TEST_F(EdgesTest, ContourBoxesBeyondTheImageGiveTheClampedMeanExactly)
{
    constexpr int kW = 12, kH = 10;
    const PhotoFn colour = [](int x, int y) {
        return Rgb{uint8_t(x * 19 + y * 7), uint8_t(250 - x * 13 - y * 3), uint8_t((x * y * 29) & 255)};
    };
    const auto photo = makePhoto(kW, kH, colour);
    // How often the box of radius d around p reads each index 0..n - 1.
    auto readCounts = [](int p, long long d, int n) {
        std::vector<long long> counts(size_t(n), 0);
        for (long long i = p - d; i < p + d; ++i)
            ++counts[size_t(std::clamp<long long>(i, 0, n - 1))];
        return counts;
    };
    auto expected = [&](int type, long long d, float p2) {
        Picture out{kW, kH, std::vector<uint8_t>(size_t(kW) * kH * 4, 255)};
        for (int y = 0; y < kH; ++y) {
            const std::vector<long long> rows = readCounts(y, d, kH);
            for (int x = 0; x < kW; ++x) {
                const std::vector<long long> columns = readCounts(x, d, kW);
                unsigned __int128 sum[3] = {0, 0, 0};
                for (int j = 0; j < kH; ++j)
                    for (int i = 0; i < kW; ++i) {
                        const Rgb c = colour(i, j);
                        const unsigned __int128 weight = (unsigned __int128)(columns[size_t(i)] * rows[size_t(j)]);
                        sum[0] += weight * c.r;
                        sum[1] += weight * c.g;
                        sum[2] += weight * c.b;
                    }
                const long double n = 255.0L * (2.0L * d) * (2.0L * d);
                const RGBTriple mean{float((long double)sum[0] / n), float((long double)sum[1] / n),
                                     float((long double)sum[2] / n)};
                const RGBTriple c = readBytes(colour(x, y));
                auto dark = [p2](float cv, float bv) {
                    const float w = 1.0f - std::max(0.0f, bv - cv);
                    return (w * w * w * w - 0.5f) * p2 + 0.5f;
                };
                auto light = [p2](float cv, float bv) { return std::max(0.0f, cv - bv) * p2; };
                const RGBTriple look = type == 0
                    ? RGBTriple{dark(c.r, mean.r), dark(c.g, mean.g), dark(c.b, mean.b)}
                    : RGBTriple{light(c.r, mean.r), light(c.g, mean.g), light(c.b, mean.b)};
                const Rgb v = stored(look);
                uint8_t* px = out.bytes.data() + (size_t(y) * kW + size_t(x)) * 4;
                px[1] = v.r, px[2] = v.g, px[3] = v.b;
            }
        }
        return out;
    };
    for (const int type : {0, 1})
        for (const long long d : {13ll, 12ll + 1000000ll}) {
            SCOPED_TRACE("variant " + std::to_string(type) + ", distance " + std::to_string(d));
            auto effect = edges(type);
            effect->param_1()->setValue(float(d));
            const Picture got = runOn(effect, photo);
            const Picture want = expected(type, d, effect->param_2()->value());
            ASSERT_EQ(got.bytes.size(), want.bytes.size());
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    EXPECT_EQ(got.at(x, y), want.at(x, y)) << "at " << x << ", " << y;
        }
}

TEST_F(EdgesTest, FlatMinMaxOverTheHalfOpenWindow)
{
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(makePhoto(4, 4, [](int x, int y) {
        return Rgb{uint8_t(x * 50), uint8_t(y * 50), 7};
    })));
    RGBTriple mn, mx;
    get_flat_min_max(3, 0, 1, 2, mn, mx);  // columns 1, 2 and rows 0, 1
    EXPECT_EQ(mn.r, 50 * kByte);
    EXPECT_EQ(mx.r, 100 * kByte);
    EXPECT_EQ(mn.g, 0.0f);
    EXPECT_EQ(mx.g, 50 * kByte);
    get_flat_min_max(2, 2, 2, 5, mn, mx);  // empty
    EXPECT_EQ(mn.r, 1.0f);
    EXPECT_EQ(mx.r, 0.0f);
    get_flat_min_max(-5, -5, -3, -3, mn, mx);  // clamped to pixel (0, 0)
    EXPECT_EQ(mn.r, 0.0f);
    EXPECT_EQ(mx.b, 7 * kByte);
    PostProcess::global_clean();
}

}  // namespace
