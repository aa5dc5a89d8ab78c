#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_SimmetryHorizontal.h"
#include "PostProcess/PostProcesses/PP_SimmetryQuad.h"
#include "PostProcess/PostProcesses/PP_SimmetryVertical.h"

#include <gtest/gtest.h>

namespace {

using namespace pixel_effect_test;

Rgb distinct(int x, int y) { return {uint8_t(x * 20 + 5), uint8_t(y * 20 + 7), uint8_t((x * 7 + y * 13) & 255)}; }

// The source point each mirror reads for (x, y), from the mirror rule:
// hw = W div 2, hh = H div 2, the far half reads 2 hw - x (2 hh - y).
struct Mirror {
    const char* name;
    std::function<std::shared_ptr<PostProcess>()> make;
    bool mirrorsX;
    bool mirrorsY;
    bool rowAxisInclusive;  // the quad mirrors from row hh on, the others after it
};

class SimmetryRunTest : public PixelEffectTest {};

class SimmetryTest : public PixelEffectTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SimmetryTest, EveryPixelShowsItsMirrorSource)
{
    const auto [w, h] = GetParam();
    const std::vector<Mirror> mirrors = {
        {"Symmetry Vertical", [] { return std::make_shared<PP_SimmetryVertical>(nullptr, 0); }, true, false, false},
        {"Symmetry Horizontal", [] { return std::make_shared<PP_SimmetryHorizontal>(nullptr, 0); }, false, true, false},
        {"Symmetry Quad", [] { return std::make_shared<PP_SimmetryQuad>(nullptr, 0); }, true, true, true},
    };
    const auto photo = makePhoto(w, h, distinct);
    for (const Mirror& m : mirrors) {
        SCOPED_TRACE(m.name);
        auto effect = m.make();
        EXPECT_EQ(effect->get_name(), m.name);
        EXPECT_EQ(effect->get_categorie(), "Symmetry");
        const Picture out = runOn(effect, photo);
        ASSERT_EQ(out.width, w);
        const int hw = w / 2, hh = h / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int xs = x, ys = y;
                if (m.mirrorsX && x > hw)
                    xs = 2 * hw - x;
                if (m.mirrorsY && (m.rowAxisInclusive ? y >= hh : y > hh))
                    ys = 2 * hh - y;
                ASSERT_EQ(out.at(x, y), distinct(xs, ys)) << "at " << x << ", " << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(OddAndEvenSizes, SimmetryTest,
                         ::testing::Values(std::pair{6, 4}, std::pair{7, 5}, std::pair{1, 1}, std::pair{2, 3}));

TEST_F(SimmetryRunTest, SymmetryVerticalOddWidthIsExactlySymmetricAndEvenWidthDropsColumnZero)
{
    {
        auto effect = std::make_shared<PP_SimmetryVertical>(nullptr, 0);
        const Picture out = runOn(effect, makePhoto(11, 2, distinct));
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(out.at(x, 1), out.at(10 - x, 1)) << x;
        EXPECT_EQ(out.at(10, 0), distinct(0, 0));
    }
    {
        auto effect = std::make_shared<PP_SimmetryVertical>(nullptr, 0);
        const Picture out = runOn(effect, makePhoto(10, 2, distinct));
        EXPECT_EQ(out.at(9, 0), distinct(1, 0));
        EXPECT_EQ(out.at(5, 0), distinct(5, 0));
        for (int x = 1; x < 10; ++x)
            EXPECT_NE(out.at(x, 0), distinct(0, 0)) << x;
    }
}

}  // namespace
