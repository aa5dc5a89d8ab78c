#pragma once

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "PostProcess/PostProcesses/PP_SuperFilter.h"

// The adjust tool's panel: the preview toolbar's two sliders and owner
// calls, with three tabs that put pairs of the adjust filter's five
// parameters on the sliders, Reset, and a switch that hides the sliders.
// No mask controls, arrows or Random. The picture follows a slider while it
// is dragged: every move, and the release, asks the owner to render the
// moved values as soon as no render runs.
class SuperFilterPreviewVC : public FilterPreviewVC {
public:
    static constexpr std::string_view kInterfaceName = "SuperFilterPreviewVC";
    static constexpr std::string_view kTrackImageName = "slider_bar_1.png";
    static constexpr std::string_view kTrackOnImageName = "slider_bar_on_1.png";
    static constexpr std::string_view kHueTrackImageName = "slider_bar_hue.png";
    static constexpr std::string_view kHueTrackOnImageName = "slider_bar_hue_on.png";

    SuperFilterPreviewVC();
    ~SuperFilterPreviewVC() override;

    void viewDidLoad() override;
    void validateSlidersAnimated(bool animated) override;

    void tab1Click(ui::Control* sender);
    void tab2Click(ui::Control* sender);
    void tab3Click(ui::Control* sender);
    void resetToDefaultsClick(ui::Control* sender);
    void on_hide_sliders_click();
    // Applies only an adjustment that changes something (or a slider moved
    // since its last render, which the owner writes first); otherwise cancels.
    void on_btn_apply_filter() override;
    // The values stay: the owner resets the filter when the tool opens next.
    void on_btn_cancel() override;
    // The filter back to its defaults, the sliders laid out again.
    void reset();
    void showLoadingIndicator() override;
    void hideLoadingIndicator() override;

    // Outlets: a tab's selected state marks it open.
    std::shared_ptr<ui::Button> tab1Button;
    std::shared_ptr<ui::Button> tab2Button;
    std::shared_ptr<ui::Button> tab3Button;
    // "Hide" while the sliders show, "Show" while they are hidden.
    std::shared_ptr<ui::Button> hideSlidersButton;

protected:
    // The release of a moved slider renders it like its moves.
    void commitSlider(VTSliderReduced& slider, PostProcessParameter* parameter, bool& changedFlag) override;

private:
    void openTab(int tab);
    // A value change of a slider under the user's finger.
    void sliderMoving(ui::Control* sender);
    // The owner's adjust filter, which it sets before the view loads.
    PP_SuperFilter* superFilter() const { return dynamic_cast<PP_SuperFilter*>(currentPP()); }
};
