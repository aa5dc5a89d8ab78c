#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_NV1.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeNV1() { return std::make_shared<PP_NV1>(nullptr, 0); }

TEST(NV1Identity, NameCategoryAndParameters)
{
    expectIdentities(makeNV1,
                     {{0, "PP_NV1", "Test", ExpectedParameter{"br", 0.0f, 0.5f, 0.22f},
                       ExpectedParameter{"contr", 1.0f, 2.0f, 1.2f}}});
}

class NV1Test : public PixelEffectTest {};

// Its look was never written: the photo passes unchanged, the values are
// still copied at run start.
TEST_F(NV1Test, PassesThePhotoThroughAndCopiesItsValues)
{
    auto effect = std::make_shared<PP_NV1>(nullptr, 0);
    effect->param_1()->setValue(0.4f);
    effect->param_2()->setValue(1.9f);
    const std::vector<Rgb> input{grey(0), {12, 200, 99}, grey(255)};
    EXPECT_EQ(runRow(effect, input), input);
    EXPECT_FLOAT_EQ(effect->contrastField(), 0.4f);
    EXPECT_FLOAT_EQ(effect->gammaRangeField(), 1.9f);
}

}  // namespace
