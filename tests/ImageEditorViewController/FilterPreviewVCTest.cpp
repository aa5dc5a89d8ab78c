#include "ImageEditorViewController/FilterPreviewVC.h"

#include "RecordingOwner.h"

#include "GLPaintingViewController/Shared/TextureDirection.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"

#include "support/ScreenTest.h"

#include "foundation/UserDefaults.h"

namespace {

using Calls = std::vector<std::string>;

class FilterPreviewVCTest : public testing_support::ScreenTest {
protected:
    // A panel for an effect with the given parameters, shown.
    std::shared_ptr<FilterPreviewVC> open(PostProcessParameter* p1, PostProcessParameter* p2, bool preset = false)
    {
        auto panel = std::make_shared<FilterPreviewVC>();
        panel->SetOwner(owner);
        panel->setTitle("Sepia Glow");
        panel->setCategoryName(preset ? "Presets" : "Color");
        panel->setParam1(p1);
        panel->setParam2(p2);
        panel->setPresetPreview(preset);
        return show(panel);
    }
    // Drags a slider's thumb to the position of `value` and lets go.
    void dragSlider(VTSlider& slider, float value, ui::Point release = {-1, -1})
    {
        const ui::Point to = slider.track_view()->convertPointToView(
            {slider.value_to_track_x(value), slider.track_view()->bounds().midY()}, nullptr);
        driver.drag(driver.centerOf(*slider.thumb_view()), release.x < 0 ? to : release);
        settle();
    }

    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    PostProcessParameter amount{"Amount", 0, 100, 40};
    PostProcessParameter radius{"Radius", 1, 9, 3};
};

TEST_F(FilterPreviewVCTest, TheSlidersAreLaidOutForNoneOneOrTwoParameters)
{
    {
        auto panel = open(&amount, nullptr);
        EXPECT_EQ(panel->m_first_slider->frame(), ui::Rect(204, 30, 308, 38));
        EXPECT_TRUE(panel->m_second_slider->isHidden());
        EXPECT_FALSE(panel->m_first_slider->isHidden());
        EXPECT_FLOAT_EQ(panel->m_first_slider->value(), 40);
        EXPECT_EQ(panel->m_first_slider->maximumValue(), 100);
        EXPECT_EQ(panel->m_first_slider->titleLabel()->text(), "Amount");
        EXPECT_EQ(panel->m_title_filter->text(), "Sepia Glow");
        EXPECT_EQ(panel->m_title_filter->frame().width(), 550);
        EXPECT_EQ(panel->m_first_slider->sliderBkgImageName(), "vtslider_track.png");
    }
    {
        auto panel = open(&amount, &radius);
        EXPECT_EQ(panel->m_first_slider->frame(), ui::Rect(204, 11, 308, 38));
        EXPECT_FALSE(panel->m_second_slider->isHidden());
        EXPECT_EQ(panel->m_second_slider->titleLabel()->text(), "Radius");
    }
    {
        auto panel = open(nullptr, nullptr);
        EXPECT_TRUE(panel->m_first_slider->isHidden());
        EXPECT_TRUE(panel->m_second_slider->isHidden());
        EXPECT_EQ(panel->m_title_filter->frame().width(), 550);
    }
}

TEST_F(FilterPreviewVCTest, AMovedSliderCommitsOnceWhereverItIsReleasedAndATouchWithoutAMoveCommitsNothing)
{
    auto panel = open(&amount, &radius);
    dragSlider(*panel->m_first_slider, 70, {600, 700});  // released far outside the slider
    EXPECT_EQ(owner->calls, Calls{"param changed"});
    EXPECT_NEAR(amount.value(), panel->m_first_slider->value(), 1e-4);
    EXPECT_GT(amount.value(), 40);

    // A touch lifted where the value already is.
    owner->calls.clear();
    VTSlider& second = *panel->m_second_slider;
    const ui::Point atValue = second.track_view()->convertPointToView(
        {second.value_to_track_x(3), second.track_view()->bounds().midY()}, nullptr);
    driver.touchDown(atValue);
    driver.touchUp(atValue);
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_FLOAT_EQ(radius.value(), 3);
}

TEST_F(FilterPreviewVCTest, CancelRestoresTheLaidOutValuesAndApplyKeepsTheNewOnes)
{
    auto panel = open(&amount, &radius);
    dragSlider(*panel->m_first_slider, 80);
    dragSlider(*panel->m_first_slider, 10);
    dragSlider(*panel->m_second_slider, 8);
    tapTitled("Cancel");
    EXPECT_EQ(owner->calls.back(), "cancel");
    EXPECT_FLOAT_EQ(amount.value(), 40);
    EXPECT_FLOAT_EQ(radius.value(), 3);

    owner->calls.clear();
    fnd::UserDefaults::standard().setBool(false, kEffectsParametersKey);
    dragSlider(*panel->m_first_slider, 90);
    tapTitled("Apply");
    EXPECT_EQ(owner->calls, (Calls{"param changed", "apply"}));
    EXPECT_NEAR(amount.value(), 90, 0.5);
    EXPECT_TRUE(fnd::UserDefaults::standard().boolForKey(kEffectsParametersKey));
}

TEST_F(FilterPreviewVCTest, BackRestoresFirstThenStepsAndLeavesBothArrowsOffUntilValidated)
{
    auto panel = open(&amount, nullptr);
    EXPECT_FALSE(panel->m_back_button->isHidden());
    EXPECT_EQ(panel->topToolBarBackgroundImageView->image(), gfx::Image::named("top_bar_with_arrows.png"));
    dragSlider(*panel->m_first_slider, 75);
    owner->calls.clear();
    tapTitled("Back");
    EXPECT_EQ(owner->calls, Calls{"back"});
    EXPECT_FLOAT_EQ(amount.value(), 40) << "the unapplied change is dropped";
    EXPECT_FALSE(panel->m_back_button->isEnabled());
    EXPECT_FALSE(panel->m_forward_button->isEnabled());

    owner->canForward = false;
    panel->validateArrows();
    EXPECT_TRUE(panel->m_back_button->isEnabled());
    EXPECT_FALSE(panel->m_forward_button->isEnabled());
    tapTitled("Back");
    EXPECT_EQ(owner->calls, (Calls{"back", "back"})) << "Back works again after the first press";
}

TEST_F(FilterPreviewVCTest, APresetPanelHasNoSlidersNorArrowsAndReportsAsAPreset)
{
    auto panel = open(nullptr, nullptr, true);
    EXPECT_TRUE(panel->m_first_slider->isHidden());
    EXPECT_TRUE(panel->m_second_slider->isHidden());
    EXPECT_TRUE(panel->m_back_button->isHidden());
    EXPECT_FALSE(panel->m_forward_button->isEnabled());
    EXPECT_TRUE(panel->m_random_button->isHidden());
    tapTitled("Apply");
    panel->on_btn_cancel();
    EXPECT_EQ(owner->calls, (Calls{"preset apply", "preset cancel"}));
}

TEST_F(FilterPreviewVCTest, TheMaskSwitchesPersistAndDrawOpensThePainter)
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(false, kMaskEnabledKey);
    auto panel = open(&amount, nullptr);
    const gfx::ImageRef first = panel->buttonMask->imageForState(ui::ControlStateNormal);
    EXPECT_EQ(first, gfx::Image::named("enable_mask.png"));
    driver.tap(panel->buttonMask.get());
    EXPECT_TRUE(panel->applyMask());
    EXPECT_TRUE(defaults.boolForKey(kMaskEnabledKey));
    EXPECT_EQ(panel->buttonMask->imageForState(ui::ControlStateNormal), gfx::Image::named("disable_mask.png"));
    driver.tap(panel->buttonMask.get());
    EXPECT_FALSE(panel->applyMask());
    EXPECT_FALSE(defaults.boolForKey(kMaskEnabledKey));
    EXPECT_EQ(panel->buttonMask->imageForState(ui::ControlStateNormal), first);

    for (const std::int32_t direction : {1, 0}) {
        g_tex_direction = direction;
        panel->buttonReverseTouch(nullptr);
        EXPECT_EQ(panel->reverseMask(), direction != 0);
        EXPECT_EQ(defaults.boolForKey(kReversedMaskKey), direction != 0);
    }

    tapTitled("Draw");
    EXPECT_TRUE(panel->isEffectDrawingMode());
    EXPECT_EQ(owner->calls, Calls{"paint animated"});
}

TEST_F(FilterPreviewVCTest, APanelForTheAdjustFilterStopsItsSetUpAfterTheTrackImages)
{
    PP_SuperFilter filter(nullptr, 0);
    auto panel = std::make_shared<FilterPreviewVC>();
    panel->SetOwner(owner);
    panel->setCurrentPP(&filter);
    panel->setParam1(&amount);
    show(panel);
    EXPECT_EQ(panel->m_first_slider->sliderBkgImageName(), "vtslider_track.png");
    EXPECT_EQ(panel->m_second_slider->sliderSelectedBkgImageName(), "vtslider_track_active.png");
    EXPECT_EQ(panel->buttonMask->imageForState(ui::ControlStateNormal), nullptr);
    EXPECT_NE(panel->m_first_slider->titleLabel()->text(), "Amount") << "no slider layout ran";
}

TEST_F(FilterPreviewVCTest, InRandomModeAShakePressesRandomOnceWhenTheOptionIsOn)
{
    auto shakeTarget = std::make_shared<ui::Responder>();
    owner->shakeTarget = shakeTarget.get();
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option ? "option on" : "option off");
        fnd::UserDefaults::standard().setBool(option, OptionsViewControllerShakeKey);
        owner->calls.clear();
        auto panel = std::make_shared<FilterPreviewVC>();
        panel->SetOwner(owner);
        panel->setVisibleRandom(true);
        show(panel);
        EXPECT_FALSE(panel->m_random_button->isHidden());
        EXPECT_TRUE(panel->m_back_button->isHidden());
        fnd::NotificationCenter::defaultCenter().post(std::string(KestrovaViewShakeEnded), shakeTarget.get());
        fnd::NotificationCenter::defaultCenter().post(std::string(KestrovaViewShakeEnded), shakeTarget.get());
        EXPECT_EQ(owner->calls, option ? Calls{"random"} : Calls{});
    }
}

TEST_F(FilterPreviewVCTest, APreviewImageCrossFadesInAndReEnablesTheArrowsAndRandom)
{
    auto panel = open(&amount, nullptr);
    tapTitled("Forward");
    ASSERT_FALSE(panel->m_forward_button->isEnabled());
    owner->canBack = false;
    const ui::Point before = panel->previewImageView->center();
    panel->showLoadingIndicator();
    EXPECT_FALSE(panel->m_loading_indicator_label->isHidden()) << "no picture yet";
    const gfx::ImageRef picture = gfx::Image::named("star_on.png");
    panel->setPreviewImage(picture);
    EXPECT_EQ(panel->previewImageView->center().y, before.y - 19) << "room made above the sliders";
    EXPECT_EQ(panel->previewImageView->image(), picture);
    EXPECT_FALSE(panel->m_back_button->isEnabled());
    EXPECT_TRUE(panel->m_forward_button->isEnabled());
    EXPECT_TRUE(panel->m_random_button->isEnabled());
    settle();
    EXPECT_EQ(panel->previewImageView->alpha(), 1);
    EXPECT_EQ(panel->interpolationImageView->alpha(), 0);
    panel->hideLoadingIndicator();
    EXPECT_TRUE(panel->activityIndicator->isHidden());
    EXPECT_TRUE(panel->m_loading_indicator_label->isHidden());
}

TEST_F(FilterPreviewVCTest, TheMaskPainterIsOfferedOnlyForAnEffectThatKeepsThePhotosShapeOutsideFramesAndPresets)
{
    struct Case {
        const char* what;
        const char* category;
        bool keepsGeometry;
        bool preset;
        bool painter;  // Draw and Options
        bool mask;     // the mask switch and Reverse
    };
    for (const Case& c : {Case{"an effect", "Color", true, false, true, true},
                          Case{"an overlay of the Frames category", "Frames", true, false, false, true},
                          Case{"a frame of another category", "Classic Frames", false, false, false, false},
                          Case{"a preset", "Presets", true, true, false, true}}) {
        SCOPED_TRACE(c.what);
        owner->calls.clear();
        auto panel = open(nullptr, nullptr, c.preset);
        panel->setCategoryName(c.category);
        panel->setEffectKeepsPhotoGeometry(c.keepsGeometry);
        panel->validateSlidersAnimated(false);
        EXPECT_EQ(panel->offersMaskPainting(), c.painter);
        EXPECT_EQ(panel->drawMaskButton->isEnabled(), c.painter);
        EXPECT_EQ(panel->buttonMaskOptions->isEnabled(), c.painter);
        EXPECT_EQ(panel->buttonMask->isEnabled(), c.mask);
        EXPECT_EQ(panel->buttonReverseMask->isEnabled(), c.mask);
        // What is off looks off.
        EXPECT_EQ(panel->drawMaskButton->currentTitleColor() == ui::Color::white(), c.painter);
        EXPECT_EQ(panel->buttonMask->alpha() == 1, c.mask);
        driver.tap(panel->buttonMaskOptions.get());
        settle();
        EXPECT_EQ(owner->calls, c.painter ? Calls{"paint animated"} : Calls{}) << "a tap on Options";
    }
}

}  // namespace
