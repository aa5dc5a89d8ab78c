#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"

#include "foundation/UserDefaults.h"

#include <array>
#include <cmath>
#include <functional>

namespace {

using namespace pixel_effect_test;

using Values = std::array<float, PP_SuperFilter::Count>;
// Gamma, contrast, saturation, hue, brightness: the index order.
const Values kDefaults{1.0f, 1.0f, 1.0f, 0.0f, 1.0f};

std::shared_ptr<PP_SuperFilter> makeSuper() { return std::make_shared<PP_SuperFilter>(nullptr, 0); }

void setValues(PP_SuperFilter& f, const Values& v)
{
    for (size_t i = 0; i < PP_SuperFilter::Count; ++i)
        f.params()[i]->setValue(v[i]);
}

// Its five parameters are checked against the published list by
// CatalogueParametersTest; here what the rest of the app relies on.
TEST(SuperFilterIdentity, NamedAsTheCatalogueSaysWithFiveStableParameters)
{
    auto f = makeSuper();
    EXPECT_EQ(f->get_name(), PostProcessCatalogue::kSuperFilterName);
    EXPECT_EQ(f->get_categorie(), PostProcessCatalogue::kSuperFilterCategory);
    // Outside the two-parameter interface: nothing to save or slide.
    EXPECT_EQ(f->param_1(), nullptr);
    EXPECT_EQ(f->param_2(), nullptr);
    const auto& params = f->params();
    ASSERT_EQ(params.size(), size_t(PP_SuperFilter::Count));
    EXPECT_EQ(f->params(), params);
    EXPECT_EQ(f->params()[PP_SuperFilter::Hue]->name(), "Hue");
}

TEST(SuperFilterIdentity, HaveChangesFollowsTheValuesExactly)
{
    auto f = makeSuper();
    EXPECT_FALSE(f->haveChanges());
    f->params()[PP_SuperFilter::Contrast]->setValue(1.2f);
    EXPECT_TRUE(f->haveChanges());
    f->params()[PP_SuperFilter::Contrast]->setValue(1.0f);
    EXPECT_FALSE(f->haveChanges());
    f->params()[PP_SuperFilter::Hue]->setValue(std::nextafter(0.0f, 1.0f));
    EXPECT_TRUE(f->haveChanges());
    f->params()[PP_SuperFilter::Gamma]->setValue(0.4f);
    f->resetToDefaults();
    EXPECT_FALSE(f->haveChanges());
    for (PostProcessParameter* p : f->params()) {
        EXPECT_TRUE(p->isChanged()) << p->name();
        EXPECT_EQ(p->value(), p->default_value()) << p->name();
    }
}

// Every stage at the ends of its range, and at 0, gives finite channels.
TEST(SuperFilterIdentity, FiniteAtTheEndsOfTheRanges)
{
    for (size_t i = 0; i < PP_SuperFilter::Count; ++i) {
        auto probe = makeSuper();
        PostProcessParameter* p = probe->params()[i];
        for (float v : {p->min_value(), p->max_value(), 0.0f, -1.0f}) {
            auto f = makeSuper();
            f->params()[i]->setValue(v);
            forEachResult(*f, mixedPhoto(), [&](int x, int y, const RGBTriple& c) {
                EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b))
                    << p->name() << " = " << v << " at " << x << "," << y;
            });
        }
    }
}

// The stages written out, each applied only when its value is not its default.
using Stage = std::function<RGBTriple(RGBTriple, float)>;
const Stage kGamma = [](RGBTriple c, float g) {
    auto f = [g](float v) { return std::min(1.0f, std::pow(v, 1.0f / g)); };
    return RGBTriple{f(c.r), f(c.g), f(c.b)};
};
const Stage kSaturation = [](RGBTriple c, float s) { return do_saturation(c, s); };
const Stage kContrast = [](RGBTriple c, float k) {
    return RGBTriple{(c.r - 0.5f) * k + 0.5f, (c.g - 0.5f) * k + 0.5f, (c.b - 0.5f) * k + 0.5f};
};
const Stage kHue = [](RGBTriple c, float h) {
    const HSLValue hsl = RGBToHSL(c.r, c.g, c.b);
    return HSLToRGB(hsl.h + h, hsl.s, hsl.l);
};
const Stage kBrightness = [](RGBTriple c, float b) { return RGBTriple{c.r * b, c.g * b, c.b * b}; };

// The stages in the given order of indices.
std::vector<Rgb> expectedChain(const std::vector<Rgb>& input, const Values& v, const std::vector<size_t>& order)
{
    const Stage stages[] = {kGamma, kContrast, kSaturation, kHue, kBrightness};
    std::vector<Rgb> out;
    for (const Rgb& p : input) {
        RGBTriple c = readBytes(p);
        for (size_t i : order)
            if (v[i] != kDefaults[i])
                c = stages[i](c, v[i]);
        out.push_back(stored(c));
    }
    return out;
}

const std::vector<size_t> kOrder{PP_SuperFilter::Gamma, PP_SuperFilter::Saturation, PP_SuperFilter::Contrast,
                                 PP_SuperFilter::Hue, PP_SuperFilter::Brightness};

class SuperFilterTest : public PixelEffectTest {};

// At the defaults every stage is skipped: a grey ramp comes back byte for
// byte, although the contrast formula at exactly 1 would already move some
// bytes by a rounding step.
TEST_F(SuperFilterTest, DefaultsLeaveAGreyRampUnchanged)
{
    std::vector<Rgb> ramp;
    for (int v = 0; v < 256; ++v)
        ramp.push_back(grey(v));
    auto f = makeSuper();
    EXPECT_EQ(runRow(f, ramp), ramp);
    EXPECT_FALSE(f->haveChanges());

    int moved = 0;
    for (const Rgb& p : ramp)
        moved += stored(kContrast(readBytes(p), 1.0f)) != p;
    EXPECT_GT(moved, 0) << "the skip is observable only if an identity stage rounds";

    // Set away and back to exactly the default: still skipped.
    f->params()[PP_SuperFilter::Contrast]->setValue(1.3f);
    f->params()[PP_SuperFilter::Contrast]->setValue(1.0f);
    EXPECT_EQ(runRow(f, ramp), ramp);
}

TEST_F(SuperFilterTest, EachStageAlone)
{
    const std::vector<Rgb> input{grey(0),     grey(60),      grey(153),      grey(255),
                                 {255, 0, 0}, {30, 200, 90}, {120, 60, 220}, {250, 240, 10}};
    const std::vector<std::pair<size_t, float>> cases{
        {PP_SuperFilter::Gamma, 0.1f},      {PP_SuperFilter::Gamma, 1.9f},     {PP_SuperFilter::Saturation, 0.0f},
        {PP_SuperFilter::Saturation, 2.0f}, {PP_SuperFilter::Contrast, 0.5f},  {PP_SuperFilter::Contrast, 1.5f},
        {PP_SuperFilter::Hue, 0.5f},        {PP_SuperFilter::Hue, -0.5f},      {PP_SuperFilter::Hue, 0.2f},
        {PP_SuperFilter::Brightness, 0.1f}, {PP_SuperFilter::Brightness, 1.9f}};
    for (auto [index, value] : cases) {
        Values v = kDefaults;
        v[index] = value;
        auto f = makeSuper();
        setValues(*f, v);
        EXPECT_EQ(runRow(f, input), expectedChain(input, v, kOrder)) << index << " = " << value;
    }
}

TEST_F(SuperFilterTest, PinnedStageResults)
{
    auto f = makeSuper();
    // Hue 0.5 or -0.5 turns red into cyan.
    f->params()[PP_SuperFilter::Hue]->setValue(0.5f);
    EXPECT_EQ(runPixel(f, {255, 0, 0}), (Rgb{0, 255, 255}));
    f->params()[PP_SuperFilter::Hue]->setValue(-0.5f);
    EXPECT_EQ(runPixel(f, {255, 0, 0}), (Rgb{0, 255, 255}));
    f->resetToDefaults();
    // Saturation 0: white is 1.03 before the clamp; red the grey 0.33.
    f->params()[PP_SuperFilter::Saturation]->setValue(0.0f);
    EXPECT_EQ(runRow(f, {grey(255), {255, 0, 0}}), (std::vector<Rgb>{grey(255), grey(84)}));
    f->resetToDefaults();
    // Brightness 1.9 on 0.6 gives 1.14: white. Gamma keeps white white.
    f->params()[PP_SuperFilter::Brightness]->setValue(1.9f);
    f->params()[PP_SuperFilter::Gamma]->setValue(0.1f);
    EXPECT_EQ(runRow(f, {grey(255)}), (std::vector<Rgb>{grey(255)}));
    f->resetToDefaults();
    f->params()[PP_SuperFilter::Brightness]->setValue(1.9f);
    EXPECT_EQ(runPixel(f, grey(153)), grey(255));
}

// All five stages at once run in the order gamma, saturation, contrast, hue,
// brightness; the other orders give other bytes on the same pixels, and
// nothing is clamped between stages.
TEST_F(SuperFilterTest, StagesRunInTheirFixedOrder)
{
    const std::vector<Rgb> input{{170, 90, 100}, {60, 140, 160}, {90, 100, 150}, {150, 140, 80}, grey(100)};
    const Values v{0.8f, 1.2f, 1.4f, 0.1f, 1.15f};
    auto f = makeSuper();
    setValues(*f, v);
    const std::vector<Rgb> out = runRow(f, input);
    EXPECT_EQ(out, expectedChain(input, v, kOrder));
    const std::vector<std::vector<size_t>> others{
        {0, 1, 2, 3, 4},  // index order: contrast before saturation
        {0, 3, 1, 2, 4},  // hue before saturation
        {2, 0, 1, 3, 4},  // saturation before gamma
        {4, 3, 1, 2, 0},  // reversed
    };
    for (const auto& order : others)
        EXPECT_NE(out, expectedChain(input, v, order));
}

// Its values live only in the parameters: a run saves nothing under the
// effect's name.
TEST_F(SuperFilterTest, SavesNoValues)
{
    auto f = makeSuper();
    f->params()[PP_SuperFilter::Gamma]->setValue(0.5f);
    f->on_preview_entered();
    runPixel(f, grey(80));
    f->saveParametrs();
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey("Super_FilterPostProcessParam_1").isNull());
    EXPECT_EQ(f->params()[PP_SuperFilter::Gamma]->value(), 0.5f);
}

}  // namespace
