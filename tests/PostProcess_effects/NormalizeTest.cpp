#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Normalize.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeNormalize() { return std::make_shared<PP_Normalize>(nullptr, 0); }

TEST(NormalizeIdentity, NameAndTheBaseCategory)
{
    expectIdentities(makeNormalize, {{0, "Normalize", "Uncategorized", {}, {}}});
}

class NormalizeTest : public PixelEffectTest {};

TEST_F(NormalizeTest, ReturnsThePhotoAndRecordsTheRangeFromZero)
{
    auto effect = std::make_shared<PP_Normalize>(nullptr, 0);
    const std::vector<Rgb> input{{30, 60, 90}, {100, 20, 200}, {70, 250, 120}};
    EXPECT_EQ(runRow(effect, input), input);
    // The minimum starts at 0 and never rises; the maximum is the largest seen.
    EXPECT_EQ(effect->minimum().r, 0.0f);
    EXPECT_EQ(effect->minimum().b, 0.0f);
    EXPECT_EQ(effect->maximum().r, 100 * kByte);
    EXPECT_EQ(effect->maximum().g, 250 * kByte);
    EXPECT_EQ(effect->maximum().b, 200 * kByte);
}

}  // namespace
