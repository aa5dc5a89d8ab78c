#include "AdjusterTestSupport.h"

#include "ImageEditorViewController/Adjusters/GammaTable.h"
#include "ImageEditorViewController/Adjusters/ImageAdjusterGamma.h"

#include "support/ScreenTest.h"

namespace {

using namespace adjuster_test;

class ImageAdjusterGammaTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        show(gamma);
        gamma->setDelegate(delegate);
        gamma->setImage(noiseImage(40, 30, 5));
    }
    // The finger lifts with the slider at `value`: what the control sends.
    void releaseAt(float value)
    {
        gamma->sld_gamma()->setValue(value);
        gamma->sld_gamma()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    // Lets a started run end.
    void finishRun()
    {
        ASSERT_TRUE(runUntil([&] { return !gamma->is_background_thread_active(); }));
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ImageAdjusterGamma> gamma = std::make_shared<ImageAdjusterGamma>();
};

TEST_F(ImageAdjusterGammaTest, ThePanelHoldsTheGammaSliderAtOne)
{
    VTSlider& slider = *gamma->sld_gamma();
    EXPECT_EQ(slider.superview(), gamma->view().get());
    EXPECT_EQ(slider.frame(), ui::Rect(9, 15, 300, VTSlider::kHeight));
    EXPECT_EQ(slider.titleLabel()->text(), "Gamma");
    EXPECT_FLOAT_EQ(slider.minimumValue(), 0.1f);
    EXPECT_FLOAT_EQ(slider.maximumValue(), 1.9f);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_FLOAT_EQ(gamma->last_gamma(), 1.0f);
    EXPECT_EQ(slider.actionCount(ui::ControlEventValueChanged), 1u);
    EXPECT_EQ(slider.actionCount(ui::ControlEventTouchUpInside), 1u);
}

TEST_F(ImageAdjusterGammaTest, OnlyAReleaseAtANewValueStartsAPreview)
{
    struct Step {
        float value;
        bool starts;
    };
    size_t runs = 0;
    for (const Step& step : {Step{1.0f, false}, Step{0.6f, true}, Step{0.6f, false}, Step{1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "release at " << step.value);
        releaseAt(step.value);
        runs += step.starts;
        EXPECT_EQ(delegate->begins.size(), runs);
        finishRun();
    }
    drainMainLoop();
    EXPECT_EQ(delegate->ends.size(), 2u);
}

TEST_F(ImageAdjusterGammaTest, APreviewIsLongAbove480000Pixels)
{
    struct Case {
        int width;
        int height;
        bool is_long;
    };
    float value = 0.5f;
    for (const Case& c : {Case{800, 600, false}, Case{801, 600, true}, Case{600, 801, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        gamma->setImage(noiseImage(c.width, c.height, 1));
        releaseAt(value += 0.1f);
        ASSERT_FALSE(delegate->begins.empty());
        EXPECT_EQ(delegate->begins.back().is_long, c.is_long);
        gamma->cancel_background_thread();
    }
}

TEST_F(ImageAdjusterGammaTest, ResetPutsTheSliderAndTheLastRunBackToOne)
{
    gamma->setMain_image(noiseImage(8, 8, 2));
    releaseAt(0.6f);
    finishRun();
    drainMainLoop();
    gamma->reset();
    EXPECT_FLOAT_EQ(gamma->sld_gamma()->value(), 1.0f);
    ASSERT_FALSE(delegate->ends.empty());
    EXPECT_TRUE(delegate->ends.back().is_main) << "the full image is shown again, at gamma 1.0";

    // So the last run's value is a change again.
    const size_t begins = delegate->begins.size();
    releaseAt(0.6f);
    EXPECT_EQ(delegate->begins.size(), begins + 1);
    finishRun();
}

TEST_F(ImageAdjusterGammaTest, APreviewMapsEveryPixelThroughItsColumn)
{
    const gfx::ImageRef source = gamma->image();
    releaseAt(0.1f);
    ASSERT_TRUE(runUntil([&] { return !delegate->ends.empty(); }));
    const std::vector<uint8_t> in = argbPixels(source), out = argbPixels(delegate->ends[0].image);
    ASSERT_EQ(in.size(), out.size());
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], i % 4 == 0 ? in[i] : g_gamma_table[size_t(in[i]) * kGammaTableColumns + 26]) << "byte " << i;
}

}  // namespace
