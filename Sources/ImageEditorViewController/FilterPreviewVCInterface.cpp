#include "ImageEditorViewController/FilterPreviewVCInterface.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "uikit/ViewBuilders.h"

namespace {

const ui::Color kBarColour = ui::Color::gray(0.13f);

// The effect toolbar's own controls: the arrows and Random in the top bar,
// the mask switches in the bottom bar.
void buildEffectControls(FilterPreviewVC& panel)
{
    ui::View& top = *panel.topToolBarBackgroundImageView->superview();
    panel.m_back_button = addToolbarButton(top, {0, 0, 64, 44}, "Back");
    panel.m_forward_button = addToolbarButton(top, {960, 0, 64, 44}, "Forward");
    panel.m_random_button = addToolbarButton(top, {960, 0, 64, 44}, "Random");
    panel.m_back_button->addTarget(&panel, &FilterPreviewVC::backButtonClick, ui::ControlEventTouchUpInside);
    panel.m_forward_button->addTarget(&panel, &FilterPreviewVC::forwardButtonClick, ui::ControlEventTouchUpInside);
    panel.m_random_button->addTarget(&panel, &FilterPreviewVC::randomButtonClick, ui::ControlEventTouchUpInside);

    panel.maskOptionsView = std::make_shared<ui::View>(ui::Rect(560, 0, 320, 98));
    panel.maskOptionsView->setBackgroundColor(ui::Color::clear());
    panel.bottomToolBarView->addSubview(panel.maskOptionsView);
    ui::View& mask = *panel.maskOptionsView;
    panel.buttonMask = std::make_shared<ui::Button>(ui::Rect(0, 27, 64, 44));
    panel.buttonMask->setAccessibilityLabel("Mask");
    mask.addSubview(panel.buttonMask);
    panel.buttonReverseMask = addToolbarButton(mask, {72, 27, 80, 44}, "Reverse");
    panel.drawMaskButton = addToolbarButton(mask, {160, 27, 80, 44}, "Draw");
    panel.buttonMaskOptions = addToolbarButton(mask, {248, 27, 64, 44}, "Options");
    panel.buttonMask->addTarget(&panel, &FilterPreviewVC::buttonMaskTouch, ui::ControlEventTouchUpInside);
    panel.buttonReverseMask->addTarget(&panel, &FilterPreviewVC::buttonReverseTouch, ui::ControlEventTouchUpInside);
    panel.drawMaskButton->addTarget(&panel, &FilterPreviewVC::buttonDrawTouch, ui::ControlEventTouchUpInside);
    panel.buttonMaskOptions->addTarget(&panel, &FilterPreviewVC::buttonMaskOptionsTouch, ui::ControlEventTouchUpInside);
}

}  // namespace

std::shared_ptr<ui::Button> addToolbarButton(ui::View& parent, const ui::Rect& frame, const std::string& title)
{
    auto button = ui::makeButton(frame, title, ui::Font::boldSystemFont(15), ui::Color::white());
    // A control that is off says so, rather than ignoring a click unseen.
    button->setTitleColor(ui::Color::gray(0.45f), ui::ControlStateDisabled);
    parent.addSubview(button);
    return button;
}

void buildPreviewToolbarBase(FilterPreviewVC& panel, ui::View& root)
{
    auto top = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 44));
    root.addSubview(top);
    panel.topToolBarBackgroundImageView = ui::makeImageView(top->bounds(), gfx::ImageRef());
    panel.topToolBarBackgroundImageView->setBackgroundColor(kBarColour);
    top->addSubview(panel.topToolBarBackgroundImageView);
    panel.m_title_filter = ui::makeLabel({237, 2, 400, 22}, "", ui::Font::boldSystemFont(17), ui::Color::white(),
                                         ui::TextAlignment::Center);
    panel.m_title_category = ui::makeLabel({237, 24, 550, 18}, "", ui::Font::systemFont(13), ui::Color::gray(0.75f),
                                           ui::TextAlignment::Center);
    top->addSubview(panel.m_title_filter);
    top->addSubview(panel.m_title_category);
    panel.activityIndicator = std::make_shared<ui::ActivityIndicatorView>();
    panel.activityIndicator->setFrame({800, 12, 20, 20});
    panel.activityIndicator->setHidden(true);
    top->addSubview(panel.activityIndicator);
    panel.m_loading_indicator_label =
        ui::makeLabel({826, 12, 120, 20}, "Loading...", ui::Font::systemFont(13), ui::Color::white());
    panel.m_loading_indicator_label->setHidden(true);
    top->addSubview(panel.m_loading_indicator_label);

    panel.bottomToolBarView = std::make_shared<ui::View>(ui::Rect(0, 44, 1024, 98));
    root.addSubview(panel.bottomToolBarView);
    ui::View& bottom = *panel.bottomToolBarView;
    panel.bottomToolBarBackgroundImageView = ui::makeImageView(bottom.bounds(), gfx::ImageRef());
    panel.bottomToolBarBackgroundImageView->setBackgroundColor(kBarColour);
    bottom.addSubview(panel.bottomToolBarBackgroundImageView);
    panel.interpolationImageView = ui::makeImageView(bottom.bounds(), gfx::ImageRef());
    panel.previewImageView = ui::makeImageView(bottom.bounds(), gfx::ImageRef());
    bottom.addSubview(panel.interpolationImageView);
    bottom.addSubview(panel.previewImageView);

    panel.m_first_slider = VTSliderReduced::create({204, 11, 308, 38});
    // Low enough that its title, above its track, clears the first slider's knob.
    panel.m_second_slider = VTSliderReduced::create({204, 55, 308, 38});
    bottom.addSubview(panel.m_first_slider);
    bottom.addSubview(panel.m_second_slider);
    panel.m_first_slider->addTarget(&panel, &FilterPreviewVC::first_slider_value_changed, ui::ControlEventValueChanged);
    panel.m_second_slider->addTarget(&panel, &FilterPreviewVC::second_slider_value_changed,
                                     ui::ControlEventValueChanged);
    panel.m_first_slider->addTarget(&panel, &FilterPreviewVC::first_slider_touch_up_inside,
                                    ui::ControlEventTouchUpInside);
    panel.m_second_slider->addTarget(&panel, &FilterPreviewVC::second_slider_touch_up_inside,
                                     ui::ControlEventTouchUpInside);

    auto cancel = addToolbarButton(bottom, {20, 27, 110, 44}, "Cancel");
    auto apply = addToolbarButton(bottom, {894, 27, 110, 44}, "Apply");
    cancel->addTarget(&panel, &FilterPreviewVC::on_btn_cancel, ui::ControlEventTouchUpInside);
    apply->addTarget(&panel, &FilterPreviewVC::on_btn_apply_filter, ui::ControlEventTouchUpInside);
}

void registerFilterPreviewVCInterface()
{
    [[maybe_unused]] static const bool registered =
        (registerPreviewToolbarInterface<FilterPreviewVC>(FilterPreviewVC::kInterfaceName, buildEffectControls), true);
}
