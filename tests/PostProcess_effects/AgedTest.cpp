#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_Aged.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace pixel_effect_test;
using engine_test::EngineTest;

Rgb photo(int x, int y)
{
    return {uint8_t((x * 37 + y * 11) & 255), uint8_t((x * 5 + y * 53 + 90) & 255),
            uint8_t((x * 19 + y * 7 + 30) & 255)};
}
Rgb paper(int x, int y) { return {uint8_t(200 + x * 3), uint8_t(180 + y * 5), uint8_t(120 + x + y)}; }

// The look written out from its definition: vignette, tone, paper, warm mix.
RGBTriple expected(int x, int y, int w, int h, float contrast, bool withPaper, int pw, int ph)
{
    const Rgb s = photo(x, y);
    const float L = (s.r * kByte + s.g * kByte + s.b * kByte) / 3.0f;
    double dx = w / 2 - x, dy = h / 2 - y;
    if (w > h)
        dx = dx * h / w;
    else
        dy = dy * w / h;
    const float vig = float(std::max(0.1, 1.1 - 0.75 * std::sqrt(dx * dx + dy * dy) / (0.55 * std::min(w, h))));
    float g = (L * vig - 0.5f) * (1.0f + contrast) + 0.5f;
    g = std::clamp(g, 0.0f, 1.0f);
    float T = 1.5f;
    if (withPaper) {
        const double X = double(float(x) / float(w)) * pw, Y = double(float(y) / float(h)) * ph;
        int x0 = int(std::floor(X)), y0 = int(std::floor(Y));
        if (x0 + 1 >= pw)
            x0 = pw - 2;
        if (y0 + 1 >= ph)
            y0 = ph - 2;
        const double fx = X - x0, fy = Y - y0;
        auto ch = [&](int c) {
            auto v = [&](int i, int j) {
                const Rgb p = paper(i, j);
                return double(c == 0 ? p.r : c == 1 ? p.g : p.b);
            };
            const double top = (1 - fx) * v(x0, y0) + fx * v(x0 + 1, y0);
            const double bottom = (1 - fx) * v(x0, y0 + 1) + fx * v(x0 + 1, y0 + 1);
            return float(((1 - fy) * top + fy * bottom) / 255.0);
        };
        T = (ch(0) + ch(1) + ch(2)) * 1.5f / 3.0f;
    }
    return {(g + 0.1f) * T, (g + 0.1f) * T, g * T};
}

void expectImage(const std::vector<uint8_t>& out, int w, int h, const std::function<RGBTriple(int, int)>& want)
{
    ASSERT_EQ(out.size(), size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBTriple e = want(x, y);
            const uint8_t* p = out.data() + (size_t(y) * w + x) * 4;
            ASSERT_EQ(p[1], PostProcessStoreChannel(e.r)) << x << "," << y;
            ASSERT_EQ(p[2], PostProcessStoreChannel(e.g)) << x << "," << y;
            ASSERT_EQ(p[3], PostProcessStoreChannel(e.b)) << x << "," << y;
        }
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace aged_test {

class AgedTest : public pixel_effect_test::ResourceFolderEngineTest {
protected:
    void writePaper(int w, int h)
    {
        const auto bytes = gfx::encodePNG(*makeBitmap(w, h, paper, gfx::AlphaInfo::PremultipliedLast));
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(
            fnd::Paths::appendingPathComponent(folder_, PP_Aged::kPaperName), bytes.value()));
    }
    std::vector<uint8_t> run(PP_Aged& effect, int w, int h)
    {
        PostProcess::global_clean();
        effect.prepare(gfx::Image::make(makeBitmap(w, h, photo, gfx::AlphaInfo::PremultipliedFirst)));
        std::shared_ptr<PostProcess> shared(&effect, [](PostProcess*) {});
        runToEnd(shared);
        return engine_test::currentImageBytes();
    }

    testing_support::LogCapture log_;
};

}  // namespace aged_test

using aged_test::AgedTest;

TEST(Aged, IsASimpleColourModification) { EXPECT_TRUE(PP_Aged(nullptr, 0).this_filter_is_simply_color_modify()); }

TEST(Aged, VignetteIsOnePointOneAtTheCentreAndFloorsAtOneTenth)
{
    // Square 100 x 100: the reach of the full fall is 0.55 * 100 * 4 / 3.
    EXPECT_FLOAT_EQ(PP_Aged::vignette(50, 50, 100, 100), 1.1f);
    const double reach = 0.55 * 100 * 4.0 / 3.0;  // 73.33
    EXPECT_FLOAT_EQ(PP_Aged::vignette(50 - 74, 50, 100, 100), 0.1f);
    EXPECT_GT(PP_Aged::vignette(50 - int(reach) + 2, 50, 100, 100), 0.1f);
    EXPECT_FLOAT_EQ(PP_Aged::vignette(-5, -5, 100, 100), 0.1f);  // 55 * sqrt(2) = 77.8 away
    EXPECT_GT(PP_Aged::vignette(0, 0, 100, 100), 0.1f);          // 50 * sqrt(2) = 70.7 away
    // Landscape: horizontal offsets are shortened by h / w, so the same
    // pixel distance darkens less along the width than along the height.
    EXPECT_GT(PP_Aged::vignette(100 - 40, 50, 200, 100), PP_Aged::vignette(100, 50 - 40, 200, 100));
    EXPECT_FLOAT_EQ(PP_Aged::vignette(100 - 80, 50, 200, 100), PP_Aged::vignette(100, 50 - 40, 200, 100));
    // Portrait: the other way round.
    EXPECT_FLOAT_EQ(PP_Aged::vignette(50, 100 - 80, 100, 200), PP_Aged::vignette(50 - 40, 100, 100, 200));
    // Odd sizes use the integer halves.
    EXPECT_FLOAT_EQ(PP_Aged::vignette(2, 2, 5, 5), 1.1f);
}

TEST_F(AgedTest, FullRunMatchesTheLookOnPaper)
{
    writePaper(6, 4);
    for (float contrast : {-0.25f, -0.75f, 0.5f}) {
        SCOPED_TRACE(contrast);
        PP_Aged aged(nullptr, 0);
        aged.param_1()->setValue(contrast);
        const std::vector<uint8_t> out = run(aged, 12, 8);
        expectImage(out, 12, 8, [&](int x, int y) { return expected(x, y, 12, 8, contrast, true, 6, 4); });
        EXPECT_EQ(aged.paper(), nullptr) << "the paper is released when the run ends";
    }
}

TEST_F(AgedTest, CancelledRunReleasesThePaper)
{
    writePaper(6, 4);
    pixel_effect_test::expectReleasedAfterCancel<PP_Aged>(0, [](const PP_Aged& e) { return e.paper() != nullptr; });
}

TEST_F(AgedTest, ContrastMinusThreeQuartersCompressesTheToneToAQuarter)
{
    // Without a paper T = 1.5, so blue = 1.5 g. At contrast -0.75 every grey
    // is (L vig - 0.5) / 4 + 0.5, within 0.375..0.625; at 0.5 the photo's
    // dark corners and light centre spread much wider.
    auto spread = [&](float contrast) {
        PP_Aged aged(nullptr, 0);
        aged.param_1()->setValue(contrast);
        const std::vector<uint8_t> out = run(aged, 12, 8);
        int lo = 255, hi = 0;
        for (size_t i = 0; i < out.size(); i += 4) {
            lo = std::min<int>(lo, out[i + 3]);
            hi = std::max<int>(hi, out[i + 3]);
        }
        return std::pair{lo, hi};
    };
    const auto [lo, hi] = spread(-0.75f);
    EXPECT_GE(lo, PostProcessStoreChannel(0.375f * 1.5f));
    EXPECT_LE(hi, PostProcessStoreChannel(0.625f * 1.5f));
    const auto [lo2, hi2] = spread(0.5f);
    EXPECT_GT(hi2 - lo2, 2 * (hi - lo));
}

TEST_F(AgedTest, MissingPaperReadsAsWhiteAndIsLogged)
{
    PP_Aged aged(nullptr, 0);
    const std::vector<uint8_t> out = run(aged, 10, 10);
    expectImage(out, 10, 10, [&](int x, int y) { return expected(x, y, 10, 10, -0.25f, false, 0, 0); });
    EXPECT_NE(log_.text().find(PP_Aged::kPaperName), std::string::npos);
}

TEST(Aged, PaperSamplerWrapsAndExtrapolatesAtTheLastColumn)
{
    // A 3 x 2 paper, red 0, 100, 200 across, green by row.
    std::vector<uint8_t> bytes = {0, 10, 0, 255, 100, 10, 0, 255, 200, 10, 0, 255,
                                  0, 50, 0, 255, 100, 50, 0, 255, 200, 50, 0, 255};
    auto image =
        gfx::Image::make(gfx::Bitmap::create(3, 2, gfx::AlphaInfo::PremultipliedLast, std::move(bytes)).value());
    auto paperImage = ImageEditable::create(image);
    ASSERT_TRUE(paperImage);
    // u = 0.5: X = 1.5, blend of columns 1 and 2.
    EXPECT_FLOAT_EQ(PP_Aged::samplePaper(paperImage.get(), 0.5f, 0).r, float(150.0 / 255.0));
    // u = 1.5 wraps to 0.5.
    EXPECT_FLOAT_EQ(PP_Aged::samplePaper(paperImage.get(), 1.5f, 0).r, float(150.0 / 255.0));
    // u just below 1: x0 = 2 has no right neighbour, so columns 1 and 2 with weight near 2.
    EXPECT_NEAR(PP_Aged::samplePaper(paperImage.get(), 0.99f, 0).r, (100 + 1.97 * 100) / 255.0, 1e-4);
    // v = 0.5 on 2 rows: Y = 1, rows 0 and 1 with weight 1.
    EXPECT_FLOAT_EQ(PP_Aged::samplePaper(paperImage.get(), 0, 0.5f).g, float(50.0 / 255.0));
    // No paper: white.
    const RGBTriple white = PP_Aged::samplePaper(nullptr, 0.3f, 0.3f);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.b, 1.0f);
}
