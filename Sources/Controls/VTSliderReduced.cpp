#include "Controls/VTSliderReduced.h"

std::shared_ptr<VTSliderReduced> VTSliderReduced::create(const ui::Rect& frame)
{
    return build<VTSliderReduced>(frame);
}

void VTSliderReduced::initializeSliderResources()
{
    setTrackImageNames(std::string(kTrackImageName), std::string(kTrackImageName));
    initializeSlider();
}

void VTSliderReduced::initializeSlider()
{
    while (!subviews().empty()) {
        const ui::ViewRef last = subviews().back();
        last->removeFromSuperview();
    }
    buildTrack(0, bounds().width());
    resetRangeAndValue();
}
