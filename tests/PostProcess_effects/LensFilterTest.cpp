#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_LensFilter.h"
#include "PostProcess/PostProcesses/PP_LensFilter_Hard.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeLens() { return std::make_shared<PP_LensFilter>(nullptr, 190); }
std::shared_ptr<PostProcess> makeMono() { return std::make_shared<PP_LensFilter_Hard>(nullptr, 191); }

const Rgb kLevels[] = {{255, 49, 49},   {107, 255, 49}, {88, 88, 255},  {180, 135, 255}, {255, 49, 251},
                       {255, 141, 137}, {255, 100, 49}, {255, 241, 49}, {196, 255, 49},  {49, 254, 255}};

TEST(LensFilterIdentity, FiniteAtTheEndsOfTheRanges)
{
    expectFiniteOverRanges(makeLens, {0, 9, 10});
    expectFiniteOverRanges(makeMono, {0, 9, 10});
}

TEST(LensFilterIdentity, LensColours)
{
    for (int t = 0; t < 10; ++t) {
        const RGBTriple l = PP_LensFilter::lensColor(t);
        EXPECT_EQ(l.r, float(kLevels[t].r) / 255.0f) << t;
        EXPECT_EQ(l.g, float(kLevels[t].g) / 255.0f) << t;
        EXPECT_EQ(l.b, float(kLevels[t].b) / 255.0f) << t;
    }
    // Unknown variants take the turquoise lens.
    EXPECT_EQ(PP_LensFilter::lensColor(10).r, 49.0f / 255.0f);
    EXPECT_EQ(PP_LensFilter::lensColor(-2).g, 254.0f / 255.0f);
}

class LensFilterTest : public PixelEffectTest {};

TEST_F(LensFilterTest, RedLensOnGreyAndWhite)
{
    auto lens = makeLens();
    auto mono = makeMono();
    EXPECT_EQ(runPixel(lens, grey(128)), (Rgb{128, 24, 24}));
    EXPECT_EQ(runPixel(mono, grey(128)), (Rgb{128, 24, 24}));
    // White at the default contrast is 1.175: the lens's full channel clamps.
    EXPECT_EQ(runPixel(lens, grey(255)), (Rgb{255, 57, 57}));
}

TEST_F(LensFilterTest, EveryVariantAndContrast)
{
    const std::vector<Rgb> input{grey(0), grey(70), grey(128), grey(255), {220, 40, 90}, {30, 150, 210}};
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        for (float c : {-0.4f, 0.0f, 0.4f}) {
            auto lens = makeLens();
            auto mono = makeMono();
            for (auto& e : {lens, mono}) {
                e->set_type(type);
                e->param_1()->setValue(c);
            }
            const RGBTriple L = PP_LensFilter::lensColor(type);
            const float k = c + 1.35f;
            std::vector<Rgb> colour, grey;
            for (const Rgb& p : input) {
                const RGBTriple s = readBytes(p);
                const RGBTriple C{(s.r - 0.5f) * k + 0.5f, (s.g - 0.5f) * k + 0.5f, (s.b - 0.5f) * k + 0.5f};
                colour.push_back(stored({C.r * L.r, C.g * L.g, C.b * L.b}));
                const float g = (C.r + C.g + C.b) / 3.0f;
                grey.push_back(stored({g * L.r, g * L.g, g * L.b}));
            }
            EXPECT_EQ(runRow(lens, input), colour) << type << " at " << c;
            EXPECT_EQ(runRow(mono, input), grey) << type << " at " << c;
        }
}

}  // namespace
