#include "ImageEditorViewController/Adjusters/ImageAdjusterGammaInterface.h"

#include "ImageEditorViewController/Adjusters/ImageAdjusterGamma.h"

#include "uikit/Nib.h"

namespace {

// The panel is the editor's tool toolbar: a dark bar holding the slider.
const ui::Rect kPanelFrame{0, 0, 320, 71};
const ui::Rect kSliderFrame{9, 15, 300, 41};

std::vector<std::shared_ptr<ui::Responder>> buildImageAdjusterGamma(ui::Responder* owner)
{
    auto panel = std::make_shared<ui::View>(kPanelFrame);
    panel->setBackgroundColor(ui::Color::gray(0.13f));
    auto slider = VTSlider::create(kSliderFrame);
    slider->setSliderTitle("Gamma");
    panel->addSubview(slider);
    if (auto* adjuster = dynamic_cast<ImageAdjusterGamma*>(owner)) {
        slider->addTarget(adjuster, &ImageAdjusterGamma::on_gamma_value_changed, ui::ControlEventValueChanged);
        slider->addTarget(adjuster, &ImageAdjusterGamma::on_gamma_touch_up_inside, ui::ControlEventTouchUpInside);
        adjuster->setSld_gamma(slider);
        adjuster->setView(panel);
    }
    return {panel};
}

}  // namespace

void registerImageAdjusterGammaInterface()
{
    [[maybe_unused]] static const bool registered =
        (ui::Nib::registerBuilder(std::string(ImageAdjusterGamma::kInterfaceName), buildImageAdjusterGamma), true);
}
