#include "Controls/VTSlider.h"
#include "Controls/VTSliderReduced.h"

#include "SliderTestSupport.h"

#include "graphics/Bitmap.h"

#include <cmath>
#include <vector>

namespace {

using controls_test::EventCounter;

class VTSliderTest : public controls_test::SliderScreenTest {
protected:
    // A point of the slider's track view in window coordinates.
    ui::Point onTrack(const VTSlider& slider, ui::Float trackX) const
    {
        return slider.track_view()->convertPointToView({trackX, slider.track_view()->bounds().midY()}, nullptr);
    }
    ui::Point centreOf(const ui::View& view) const { return driver.centerOf(view); }
};

TEST_F(VTSliderTest, AReducedSliderIsBuiltAt38HighWithItsTrackAcrossTheWidthAndMapsValuesToThumbPositions)
{
    auto slider = place(VTSliderReduced::create({100, 100, 300, 60}));
    EXPECT_EQ(slider->frame(), ui::Rect(100, 100, 300, 38));
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->maximumValue(), 1);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(slider->sliderBkgImageName(), "ms_slider.png");
    EXPECT_EQ(slider->min_button_view(), nullptr);

    const ui::Float w = slider->thumb_view()->image()->size().width;
    const ui::Float W = slider->track_view()->bounds().width();
    ASSERT_EQ(W, 300);
    ASSERT_EQ(w, 38);
    for (const auto& [min, max, v] :
         {std::tuple{0.f, 1.f, 0.3f}, {0.f, 1.f, 0.f}, {0.f, 1.f, 1.f}, {-2.f, 6.f, 5.f}, {0.5f, 1.5f, 1.234f}}) {
        SCOPED_TRACE(testing::Message() << min << ".." << max << " at " << v);
        slider->setMinimumValue(min);
        slider->setMaximumValue(max);
        slider->setValue(v);
        const ui::Float x = slider->value_to_track_x(v);
        EXPECT_NEAR(x, w / 2 + (v - min) / (max - min) * (W - w), 1e-4);
        EXPECT_NEAR(slider->track_x_to_value(x), v, 0.1 * (max - min) / (W - w));
        // The thumb centres on the position; the filled half ends there.
        EXPECT_EQ(slider->thumb_view()->center().x, std::round(x));
        EXPECT_NEAR(slider->filled_track_view()->frame().maxX(), x, 1e-4);
        EXPECT_NEAR(slider->empty_track_view()->frame().minX(), x, 1e-4);
        EXPECT_NEAR(slider->empty_track_view()->frame().maxX(), W, 1e-4);
    }
}

// The title stays readable wherever the knob is: the pixels where the title
// is drawn do not change as the knob passes under its middle, and the title
// is drawn at all (it differs from the same slider without a title).
TEST_F(VTSliderTest, TheTitleIsWrittenClearOfTheKnobWhereverItIs)
{
    host->view()->setBackgroundColor(ui::Color::gray(0.2f));
    auto slider = place(VTSliderReduced::create({100, 100, 300, 38}));
    const auto titleArea = [&](const std::string& title, float value) {
        slider->setSliderTitle(title);
        slider->setValue(value);
        settle();
        const gfx::ImageRef window = driver.render();
        const gfx::Bitmap& bitmap = *window->bitmap();
        const ui::Label& label = *slider->titleLabel();
        const ui::Rect area = label.convertRectToView(label.bounds(), nullptr);
        std::vector<uint8_t> pixels;
        for (int y = int(area.minY()); y < int(area.maxY()); ++y)
            for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
                const uint8_t* px = bitmap.row(int(y * window->scale())) + size_t(x * window->scale()) * 4;
                pixels.insert(pixels.end(), px, px + 4);
            }
        return pixels;
    };
    const auto atTheEnd = titleArea("Gain", 1);
    EXPECT_NE(atTheEnd, titleArea("", 1)) << "the title is drawn";
    for (float value : {0.5f, 0.45f, 0.55f, 0.f})
        EXPECT_EQ(titleArea("Gain", value), atTheEnd) << "the knob at " << value << " covers part of the title";
    screenshot("knob-in-the-middle");
}

TEST_F(VTSliderTest, SetValueOutsideTheRangeDoesNothingAndTheSameValueStillReports)
{
    auto slider = place(VTSliderReduced::create({100, 100, 300, 38}));
    EventCounter events(*slider);
    const ui::Point thumbAt = slider->thumb_view()->center();
    for (float outside : {-0.0001f, 1.0001f, std::nanf("")}) {
        slider->setValue(outside);
        slider->setValue(outside, true);
    }
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(slider->thumb_view()->center(), thumbAt);
    EXPECT_EQ(events.valueChanged, 0);

    slider->setValue(0.3f);
    EXPECT_EQ(events.valueChanged, 1);

    // The bounds are stored, nothing else.
    slider->setMinimumValue(0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(slider->thumb_view()->center(), thumbAt);
    EXPECT_EQ(events.valueChanged, 1);
}

TEST_F(VTSliderTest, TheStepButtonsStepByATenthAndATapAtTheEndStillReportsTheTouch)
{
    auto slider = place(VTSlider::create({100, 100, 376, 38}));
    ASSERT_NE(slider->max_button_view(), nullptr);
    EXPECT_EQ(slider->track_view()->frame(), ui::Rect(38, 0, 300, 38));
    EXPECT_EQ(slider->sliderBkgImageName(), "vtslider_track.png");
    // Behind everything else.
    EXPECT_EQ(slider->subviews().front().get(), slider->max_button_view());

    slider->setValue(1);
    EventCounter events(*slider);
    driver.tap(centreOf(*slider->max_button_view()));
    settle();
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(events.valueChanged, 0);
    EXPECT_EQ(events.touchUpInside, 1);

    driver.tap(centreOf(*slider->min_button_view()));
    settle();
    EXPECT_FLOAT_EQ(slider->value(), 0.9f);
    EXPECT_EQ(events.valueChanged, 1);
    EXPECT_EQ(events.touchUpInside, 2);
}

TEST_F(VTSliderTest, ATapOnTheTrackJumpsThereAndADragFollowsTheFinger)
{
    auto slider = place(VTSliderReduced::create({100, 100, 300, 38}));
    EventCounter events(*slider);
    driver.tap(onTrack(*slider, slider->value_to_track_x(0.75f)));
    settle();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
    EXPECT_EQ(events.touchUpInside, 1);

    driver.drag(centreOf(*slider->thumb_view()), onTrack(*slider, slider->value_to_track_x(0.25f)));
    settle();
    EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
    EXPECT_EQ(events.touchUpInside, 2);
    EXPECT_FALSE(slider->isTouchStarted());
}

TEST_F(VTSliderTest, EveryEndOfATouchReportsTouchUpInsideAndClearsWhereItBegan)
{
    auto slider = place(VTSliderReduced::create({100, 100, 300, 38}));
    EventCounter events(*slider);

    // A drag that leaves the slider: the value stops at the end of the range.
    driver.drag(centreOf(*slider->thumb_view()), {700, 400});
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(events.touchUpInside, 1);
    EXPECT_FALSE(slider->isTouchStarted());

    // A touch the platform cancels.
    driver.touchDown(centreOf(*slider->thumb_view()));
    EXPECT_TRUE(slider->isTouchStarted());
    EXPECT_EQ(slider->imageTrackView()->image(), gfx::Image::named(slider->sliderSelectedBkgImageName()));
    driver.touchCancel();
    EXPECT_EQ(events.touchUpInside, 2);
    EXPECT_FALSE(slider->isTouchStarted());

    // A second finger on the slider is ignored on its way down and up, but its
    // end still ends the touch.
    slider->setValue(0.3f);
    driver.touchDown(onTrack(*slider, 30), 1);
    driver.touchDown(onTrack(*slider, 250), 2);
    driver.touchUp(onTrack(*slider, 250), 2);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(events.touchUpInside, 3);
    EXPECT_FALSE(slider->isTouchStarted());
    driver.touchUp(onTrack(*slider, 30), 1);
    EXPECT_EQ(events.touchUpInside, 4);
}

TEST_F(VTSliderTest, ReskinningAReducedSliderRebuildsItOnceAndResetsItsRange)
{
    auto slider = place(VTSliderReduced::create({100, 100, 308, 38}));
    slider->setMaximumValue(5);
    slider->setValue(4);
    slider->setSliderTitle("Contrast");
    slider->reInitializeSliderWithBkgImageName("slider_bar_1.png", "slider_bar_on_1.png");
    slider->reInitializeSliderWithBkgImageName("slider_bar_hue.png", "slider_bar_hue_on.png");

    ASSERT_EQ(slider->subviews().size(), 1u) << "one track view";
    int tracks = 0, labels = 0, thumbs = 0;
    for (const ui::ViewRef& v : slider->track_view()->subviews()) {
        tracks += v.get() == slider->imageTrackView();
        labels += dynamic_cast<ui::Label*>(v.get()) != nullptr;
        thumbs += v.get() == slider->thumb_view();
    }
    EXPECT_EQ(tracks, 1);
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(thumbs, 1);
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->maximumValue(), 1);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(slider->imageTrackView()->image(), gfx::Image::named("slider_bar_hue.png"));
    EXPECT_EQ(slider->sliderSelectedBkgImageName(), "slider_bar_hue_on.png");
    ASSERT_NE(slider->imageTrackView()->image(), nullptr);
}

}  // namespace
