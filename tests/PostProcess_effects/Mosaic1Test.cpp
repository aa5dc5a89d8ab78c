#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Mosaic1.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pixel_effect_test;

class Mosaic1Test : public PixelEffectTest {};

std::shared_ptr<PP_Mosaic1> mosaic(int type, float pixelization)
{
    auto effect = std::make_shared<PP_Mosaic1>(nullptr, 0);
    effect->set_type(type);
    effect->param_1()->setValue(pixelization);
    return effect;
}

// Varies in every pixel, so a cell shows exactly which pixel it copied.
// The variants in the catalogue are checked against its published list;
// here the two outside it and an unknown one.
TEST_F(Mosaic1Test, DefaultsOutsideTheCatalogueAndCellSides)
{
    const struct {
        int type;
        float def;
    } variants[] = {{1, 130}, {3, 40}, {7, 10}};
    for (const auto& v : variants) {
        PP_Mosaic1 effect(nullptr, 0);
        effect.set_type(v.type);
        ASSERT_NE(effect.param_1(), nullptr);
        EXPECT_EQ(effect.param_1()->name(), "Pixelization");
        EXPECT_EQ(effect.param_1()->min_value(), 10.0f);
        EXPECT_EQ(effect.param_1()->max_value(), 300.0f);
        EXPECT_EQ(effect.param_1()->default_value(), v.def) << v.type;
        EXPECT_EQ(effect.param_2(), nullptr);
    }
    EXPECT_EQ(PP_Mosaic1::cell_side(0, 2048, 1536, 80), 25);
    EXPECT_EQ(PP_Mosaic1::cell_side(2, 2048, 1536, 300), 6);
    EXPECT_EQ(PP_Mosaic1::cell_side(2, 1536, 2048, 10), 204);
    EXPECT_EQ(PP_Mosaic1::cell_side(1, 2048, 1536, 80.9f), 25);
    // A variant outside 0..3 takes the parameter itself as the side.
    EXPECT_EQ(PP_Mosaic1::cell_side(5, 2048, 1536, 10), 10);
    EXPECT_EQ(PP_Mosaic1::cell_side(5, 2048, 1536, 0), 1);
}

TEST_F(Mosaic1Test, CountsAboveTheLongerSideGiveOnePixelCellsNotADivisionByZero)
{
    EXPECT_EQ(PP_Mosaic1::cell_side(0, 100, 50, 300), 1);
    EXPECT_EQ(PP_Mosaic1::cell_side(0, 188, 141, 300), 1);
    EXPECT_EQ(PP_Mosaic1::cell_side(0, 1, 1, 10), 1);
    EXPECT_EQ(PP_Mosaic1::cell_side(0, 100, 50, 0), 100);
    EXPECT_EQ(PP_Mosaic1::cell_side(0, 100, 50, std::nanf("")), 100);

    const auto photo = makePhoto(100, 50, gradientRamp);
    const Picture plain = runOn(mosaic(2, 300), photo);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(plain.at(x, y), gradientRamp(x, y));

    auto m = mosaic(0, 300);
    const Picture tiles = runOn(m, photo);
    EXPECT_EQ(m->cellSide(), 1);
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(tiles.at(x, 0), gradientRamp(x, 0));
        EXPECT_EQ(tiles.at(x, 49), gradientRamp(x, 49));
    }
}

TEST_F(Mosaic1Test, FullSizePhotoGetsCellsAnchoredAtTheOriginAndNoSeamOnTheOuterRing)
{
    constexpr int W = 2048, H = 1536, C = 25;
    const auto photo = makePhoto(W, H, gradientRamp);

    auto pixelate = mosaic(2, 80);
    const Picture plain = runOn(pixelate, photo);
    EXPECT_EQ(pixelate->cellSide(), C);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(plain.at(x, y), gradientRamp(x - x % C, y - y % C)) << x << ", " << y;
    // The last cells are narrower: 2048 = 81 x 25 + 23.
    EXPECT_EQ(plain.at(2047, 0), gradientRamp(2025, 0));

    auto tiles = mosaic(0, 80);
    const Picture out = runOn(tiles, photo);
    int seams = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb k = gradientRamp(x - x % C, y - y % C);
            const bool ring = x == 0 || y == 0 || x == W - 1 || y == H - 1;
            const bool inside = x % C >= 2 && x % C <= C - 3 && y % C >= 2 && y % C <= C - 3;
            if (ring || inside)
                ASSERT_EQ(out.at(x, y), k) << x << ", " << y;
            else if (out.at(x, y) != k) {
                ++seams;
                ASSERT_LE(out.at(x, y).r, k.r);
            }
        }
    EXPECT_GT(seams, 10000);
}

TEST_F(Mosaic1Test, SeamIsAsDarkAsTheNeighbouringCellsDifferInGrey)
{
    // Pixelization 10 on a 20 x 10 photo: 2-pixel cells, left half grey 100,
    // right half grey 120 (or a colour of the same grey as the left).
    const Rgb left{100, 100, 100};
    for (const Rgb right : {Rgb{120, 120, 120}, Rgb{40, 100, 160}}) {
        auto effect = mosaic(0, 10);
        const Picture out = runOn(effect, makePhoto(20, 10, [&](int x, int) { return x < 10 ? left : right; }));
        ASSERT_EQ(effect->cellSide(), 2);
        const float gl = float(300) / 255.0f / 3.0f;
        const float gr = float(right.r + right.g + right.b) / 255.0f / 3.0f;
        const float e = std::fmin(std::fabs(4.0f * (gr - gl)), 1.0f);
        const RGBTriple kr = readBytes(right), kl = readBytes(left);
        // x = 10 has its left neighbours in the left half; x = 9 its right ones in the right half.
        EXPECT_EQ(out.at(10, 5), stored({kr.r - e, kr.g - e, kr.b - e}));
        EXPECT_EQ(out.at(9, 5), stored({kl.r - e, kl.g - e, kl.b - e}));
        EXPECT_EQ(out.at(5, 5), left);
        EXPECT_EQ(out.at(15, 5), right);
        if (right.r == right.g)
            EXPECT_LT(out.at(10, 5).r, right.r);
        else
            EXPECT_EQ(out.at(10, 5), right) << "equal grey, no seam";
    }
}

}  // namespace
