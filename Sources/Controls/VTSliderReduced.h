#pragma once

#include "Controls/VTSlider.h"

// The slider without step buttons: the track spans the whole width. Every
// live slider of the editor is one of these.
class VTSliderReduced : public VTSlider {
public:
    static constexpr std::string_view kTrackImageName = "ms_slider.png";

    static std::shared_ptr<VTSliderReduced> create(const ui::Rect& frame);

    using VTSlider::VTSlider;

    void initializeSliderResources() override;
    // Removes every subview first, so re-skinning never stacks views.
    void initializeSlider() override;
};
