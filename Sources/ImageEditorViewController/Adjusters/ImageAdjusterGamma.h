#pragma once

#include "ImageEditorViewController/Adjusters/ImageAdjuster.h"

#include "Controls/VTSlider.h"

#include <cstddef>
#include <memory>
#include <string_view>

// The gamma tool's panel: one slider from 0.1 to 1.9 (1.0 leaves the picture
// as it is). Releasing the slider at a new value starts a preview run that
// maps R, G and B of every pixel through the shared gamma table; alpha stays.
class ImageAdjusterGamma : public ImageAdjuster {
public:
    static constexpr std::string_view kInterfaceName = "ImageAdjusterGamma";
    static constexpr std::string_view kFilledTrackImageName = "vtslider_filled_track_yellow.png";
    static constexpr float kMinimumGamma = 0.1f;
    static constexpr float kMaximumGamma = 1.9f;
    static constexpr float kNeutralGamma = 1.0f;
    // Progress is reported whenever the pixels done reach a multiple of this.
    static constexpr unsigned kProgressStep = 10000;

    // Loads its panel from the interface file "ImageAdjusterGamma".
    ImageAdjusterGamma();
    ~ImageAdjusterGamma() override;

    const std::shared_ptr<VTSlider>& sld_gamma() const { return m_sld_gamma; }
    void setSld_gamma(std::shared_ptr<VTSlider> slider) { m_sld_gamma = std::move(slider); }
    // The slider value the last preview run was started with (1.0 at first
    // and after a reset, which shows the picture at 1.0).
    float last_gamma() const { return m_last_gamma; }

    void viewDidLoad() override;

    // Slider actions: a move does nothing until the finger lifts; the lift
    // starts a preview at a value other than the last run's, long when the
    // preview image has more than kLongPreviewPixels pixels.
    void on_gamma_value_changed(ui::Control* sender);
    void on_gamma_touch_up_inside(ui::Control* sender);

    using ImageAdjuster::adjust_image_with_data;
    void adjust_image_with_data(uint8_t* data, int width, int height) override;
    // Hands the full-size image back and puts the slider at 1.0.
    void reset() override;

private:
    std::shared_ptr<VTSlider> m_sld_gamma;
    float m_last_gamma = kNeutralGamma;
};
