#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_PencilPaint.h"
#include "PostProcess/PostProcesses/PP_PencilPaint2.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace pixel_effect_test;
using engine_test::EngineTest;

// A photo with a bright disc on a darker, coloured ground: edges along the rim.
Rgb discPhoto(int x, int y)
{
    const int dx = x - 12, dy = y - 9;
    if (dx * dx + dy * dy < 36)
        return {230, 220, 200};
    return {uint8_t(40 + x), uint8_t(60 + y), 90};
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace pencil_paint_test {

class PencilPaintTest : public EngineTest {
protected:
    // Runs the effect on the photo; `before` is called once the engine holds
    // the photo and before the run replaces it, to read what the run reads.
    std::vector<uint8_t> run(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo,
                             const std::function<void()>& before = {})
    {
        PostProcess::global_clean();
        EXPECT_TRUE(PostProcess::global_pre_init(photo));
        if (before)
            before();
        effect->prepare(photo);
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
};

}  // namespace pencil_paint_test

using pencil_paint_test::PencilPaintTest;

TEST(PencilPaint, NeitherDiffersBetweenPreviewAndResult)
{
    PP_PencilPaint two(nullptr, 58);
    EXPECT_FALSE(two.isCanDifferResult());
    EXPECT_FLOAT_EQ(two.minimal_preview_size(), 400.0f);
    EXPECT_FALSE(PP_PencilPaint2(nullptr, 57).isCanDifferResult());
}

TEST_F(PencilPaintTest, PencilPaint2TintsWashesAndDarkensEdges)
{
    const int w = 24, h = 18;
    const gfx::ImageRef photo = makePhoto(w, h, discPhoto);
    for (auto [edges, amount] : {std::pair{3.0f, 0.6f}, std::pair{1.0f, 1.0f}, std::pair{7.0f, 0.3f}}) {
        SCOPED_TRACE(edges);
        auto effect = std::make_shared<PP_PencilPaint>(nullptr, 58);
        effect->param_1()->setValue(edges);
        effect->param_2()->setValue(amount);
        std::vector<float> E(size_t(w) * h);
        const std::vector<uint8_t> out = run(effect, photo, [&, edges = edges] {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    E[size_t(y) * w + x] = do_edge_detection(x, y, edges, false, 0, 0);
        });
        const float wash = 1.0f - amount;
        int edgePixels = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb s = discPhoto(x, y);
                const float e = E[size_t(y) * w + x];
                edgePixels += e > 0.2f;
                const RGBTriple P = PP_PencilPaint::kPaper;
                const RGBTriple T{s.r * kByte * P.r, s.g * kByte * P.g, s.b * kByte * P.b};
                expectStoredPixel(out, w, x, y,
                                  {(1 - e) * (T.r + (1 - T.r) * wash), (1 - e) * (T.g + (1 - T.g) * wash),
                                   (1 - e) * (T.b + (1 - T.b) * wash)});
            }
        EXPECT_GT(edgePixels, 10) << "the photo has edges to darken";
    }
}

TEST_F(PencilPaintTest, PencilPaint2AtAmountOneIsTheTintedPhotoAndAtPointThreeIsPale)
{
    // A flat photo has no edges, so only the tint and the wash remain.
    const gfx::ImageRef photo = makePhoto(8, 6, [](int, int) { return Rgb{100, 150, 200}; });
    const RGBTriple P = PP_PencilPaint::kPaper;
    const RGBTriple T{100 * kByte * P.r, 150 * kByte * P.g, 200 * kByte * P.b};
    auto effect = std::make_shared<PP_PencilPaint>(nullptr, 58);
    effect->param_2()->setValue(1.0f);
    std::vector<uint8_t> out = run(effect, photo);
    expectStoredPixel(out, 8, 3, 3, T);
    effect->param_2()->setValue(0.3f);
    out = run(effect, photo);
    const float k = 1.0f - 0.3f;
    expectStoredPixel(out, 8, 3, 3, {T.r + (1 - T.r) * k, T.g + (1 - T.g) * k, T.b + (1 - T.b) * k});
    EXPECT_GT(out[(3 * 8 + 3) * 4 + 1], 200);
}

TEST_F(PencilPaintTest, PencilPaintOnAFlatAreaIsThePaperAndFollowsTheEdgeDifference)
{
    const RGBTriple P = PP_PencilPaint::kPaper;
    {
        auto effect = std::make_shared<PP_PencilPaint2>(nullptr, 57);
        const std::vector<uint8_t> out = run(effect, makePhoto(8, 6, [](int, int) { return Rgb{30, 200, 90}; }));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                expectStoredPixel(out, 8, x, y, P);
    }
    const int w = 24, h = 18;
    const gfx::ImageRef photo = makePhoto(w, h, discPhoto);
    for (float size : {1.0f, 4.0f, 8.0f}) {
        SCOPED_TRACE(size);
        auto effect = std::make_shared<PP_PencilPaint2>(nullptr, 57);
        effect->param_1()->setValue(size);
        std::vector<float> D(size_t(w) * h);
        const std::vector<uint8_t> out = run(effect, photo, [&] {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    D[size_t(y) * w + x] = 1.0f -
                        (do_edge_detection(x, y, size + 2.0f, false, 0, 0) -
                         do_edge_detection(x, y, 2.0f, false, 0, 0));
        });
        EXPECT_FLOAT_EQ(effect->innerEdge(), size + 2.0f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float d = D[size_t(y) * w + x];
                expectStoredPixel(out, w, x, y, {d * P.r, d * P.g, d * P.b});
            }
    }
}
