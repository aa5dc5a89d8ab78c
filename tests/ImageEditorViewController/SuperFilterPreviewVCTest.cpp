#include "ImageEditorViewController/SuperFilterPreviewVC.h"

#include "RecordingOwner.h"

#include "support/ScreenTest.h"

#include <algorithm>
#include <iterator>

namespace {

using Calls = std::vector<std::string>;

class SuperFilterPreviewVCTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        panel->SetOwner(owner);
        panel->setCurrentPP(&filter);
        show(panel);
    }
    float value(PP_SuperFilter::Index i) { return filter.params()[i]->value(); }
    // Where the slider's track shows `v`, in the window.
    static ui::Point trackPoint(const VTSlider& slider, float v)
    {
        return slider.track_view()->convertPointToView(
            {slider.value_to_track_x(v), slider.track_view()->bounds().midY()}, nullptr);
    }
    // The owner's calls other than the renders of moved sliders.
    Calls callsBesideMoves() const
    {
        Calls others;
        std::copy_if(owner->calls.begin(), owner->calls.end(), std::back_inserter(others),
                     [](const std::string& call) { return call != "sliders moving"; });
        return others;
    }

    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    PP_SuperFilter filter{nullptr, 0};
    std::shared_ptr<SuperFilterPreviewVC> panel = std::make_shared<SuperFilterPreviewVC>();
};

TEST_F(SuperFilterPreviewVCTest, EachTabPutsItsParametersOnTheSliders)
{
    struct Expected {
        const char* tab;
        const char* first;
        const char* second;  // null: hidden
        ui::Rect frame;
        const char* track;
    };
    for (const Expected& e : {
             Expected{"Gamma", "Gamma", nullptr, {265, 30, 270, 38}, "slider_bar_1.png"},
             Expected{"Colour", "Hue", "Saturation", {265, 11, 270, 38}, "slider_bar_hue.png"},
             Expected{"Tone", "Contrast", "Brightness", {265, 11, 270, 38}, "slider_bar_1.png"},
         }) {
        SCOPED_TRACE(e.tab);
        // Tab 1 is open at start; the table visits it last.
        tapTitled(e.tab);
        EXPECT_EQ(panel->m_first_slider->titleLabel()->text(), e.first);
        EXPECT_EQ(panel->m_first_slider->frame(), e.frame);
        EXPECT_EQ(panel->m_first_slider->sliderBkgImageName(), e.track);
        // Every title stands over the panel's dark bar, above the track's colours.
        EXPECT_EQ(panel->m_first_slider->titleLabel()->textColor(), ui::Color::white());
        EXPECT_EQ(panel->m_second_slider->isHidden(), e.second == nullptr);
        if (e.second) {
            EXPECT_EQ(panel->m_second_slider->titleLabel()->text(), e.second);
            // One column: the second track right under the first, as long.
            EXPECT_EQ(panel->m_second_slider->frame(), (ui::Rect{265, 55, 270, 38}));
        }
        EXPECT_EQ(panel->m_second_slider->sliderBkgImageName(), "slider_bar_1.png");
        // Every track spans its slider, so all are as long as one another.
        for (const VTSlider* slider : {panel->m_first_slider.get(), panel->m_second_slider.get()})
            EXPECT_EQ(slider->track_view()->frame(), slider->bounds()) << slider->titleLabel()->text();
    }
    EXPECT_TRUE(panel->tab1Button->isSelected());
    EXPECT_FALSE(panel->tab3Button->isSelected());
    EXPECT_TRUE(owner->calls.empty()) << "switching tabs renders nothing";
}

TEST_F(SuperFilterPreviewVCTest, TheOpenTabDoesNothingAndOnlyATabChangeShowsHiddenSliders)
{
    // A relayout would put the parameter's value back on the slider.
    panel->m_first_slider->setValue(1.25f);
    tapTitled("Tone");
    EXPECT_FLOAT_EQ(panel->m_first_slider->value(), 1.25f);
    EXPECT_TRUE(owner->calls.empty());

    tapTitled("Hide");
    EXPECT_EQ(panel->m_first_slider->alpha(), 0);
    EXPECT_EQ(panel->hideSlidersButton->currentTitle(), "Show") << "the switch names what it does next";
    tapTitled("Reset");
    EXPECT_EQ(panel->m_first_slider->alpha(), 0) << "Reset leaves the sliders hidden";
    EXPECT_EQ(panel->m_second_slider->alpha(), 0);
    tapTitled("Gamma");
    EXPECT_EQ(panel->m_first_slider->alpha(), 1);
    EXPECT_TRUE(panel->m_second_slider->isHidden()) << "Gamma has no second slider";
    EXPECT_EQ(panel->hideSlidersButton->currentTitle(), "Hide");
    tapTitled("Hide");
    tapTitled("Show");
    EXPECT_EQ(panel->m_first_slider->alpha(), 1);
    EXPECT_EQ(panel->hideSlidersButton->currentTitle(), "Hide");
}

TEST_F(SuperFilterPreviewVCTest, ResetPutsTheFilterBackAndAsksForAPreview)
{
    filter.params()[PP_SuperFilter::Contrast]->setValue(1.4f);
    filter.params()[PP_SuperFilter::Hue]->setValue(0.2f);
    tapTitled("Reset");
    EXPECT_FALSE(filter.haveChanges());
    EXPECT_FLOAT_EQ(panel->m_first_slider->value(), 1);
    EXPECT_EQ(owner->calls, Calls{"param changed"});
}

TEST_F(SuperFilterPreviewVCTest, ApplyCancelsAnUnchangedAdjustmentAndAppliesAChangeOfAnyTab)
{
    tapTitled("Apply");
    EXPECT_EQ(owner->calls, Calls{"cancel"});

    // Moved away, then tapped back onto exactly the default.
    VTSlider& contrast = *panel->m_first_slider;
    owner->calls.clear();
    driver.drag(driver.centerOf(*contrast.thumb_view()), trackPoint(contrast, 1.3f));
    settle();
    driver.tap(trackPoint(contrast, 1.0f));
    settle();
    EXPECT_FLOAT_EQ(value(PP_SuperFilter::Contrast), 1.0f);
    EXPECT_FALSE(owner->calls.empty()) << "each move asked for a render";
    tapTitled("Apply");
    EXPECT_EQ(callsBesideMoves(), (Calls{"cancel"}));

    owner->calls.clear();
    driver.drag(driver.centerOf(*contrast.thumb_view()), trackPoint(contrast, 0.7f));
    settle();
    tapTitled("Colour");
    tapTitled("Apply");
    EXPECT_EQ(callsBesideMoves(), (Calls{"apply"}));
    EXPECT_LT(value(PP_SuperFilter::Contrast), 0.8f);

    owner->calls.clear();
    tapTitled("Cancel");
    EXPECT_EQ(owner->calls, Calls{"cancel"});
    EXPECT_LT(value(PP_SuperFilter::Contrast), 0.8f) << "the owner resets the filter when the tool opens next";
}

// The picture follows a slider while it is held: every move asks the owner
// for a render of the moved value, and a release that moved nothing further
// asks for nothing more. A move the owner could not take yet (a render runs)
// stays until the owner commits it, and still counts for Apply.
TEST_F(SuperFilterPreviewVCTest, EveryMoveOfAHeldSliderAsksForARender)
{
    VTSlider& brightness = *panel->m_second_slider;
    ASSERT_EQ(brightness.titleLabel()->text(), "Brightness");
    driver.touchDown(driver.centerOf(*brightness.thumb_view()));
    EXPECT_TRUE(owner->calls.empty()) << "a touch that has not moved renders nothing";
    driver.touchMove(trackPoint(brightness, 1.2f));
    EXPECT_EQ(owner->calls, Calls{"sliders moving"});
    EXPECT_NEAR(value(PP_SuperFilter::Brightness), 1.2f, 0.02f) << "written while the slider is still held";
    driver.touchMove(trackPoint(brightness, 1.5f));
    EXPECT_EQ(owner->calls, (Calls{"sliders moving", "sliders moving"}));
    EXPECT_NEAR(value(PP_SuperFilter::Brightness), 1.5f, 0.02f);
    driver.touchUp(trackPoint(brightness, 1.5f));
    settle();
    EXPECT_EQ(owner->calls.size(), 2u) << "the release moved nothing further";

    // A busy owner leaves the move unwritten; Apply still applies it.
    struct BusyOwner : RecordingOwner {
        void on_filter_preview_sliders_moving(FilterPreviewVC&) override { calls.push_back("sliders moving"); }
    };
    auto busy = std::make_shared<BusyOwner>();
    panel->SetOwner(busy);
    tapTitled("Reset");
    driver.drag(driver.centerOf(*brightness.thumb_view()), trackPoint(brightness, 0.6f));
    settle();
    EXPECT_FALSE(filter.haveChanges());
    EXPECT_TRUE(panel->hasMovedSliders());
    tapTitled("Apply");
    EXPECT_EQ(busy->calls.back(), "apply");
    panel->commitMovedSliders();
    EXPECT_NEAR(value(PP_SuperFilter::Brightness), 0.6f, 0.02f);
}

}  // namespace
