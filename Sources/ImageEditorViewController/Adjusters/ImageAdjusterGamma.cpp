#include "ImageEditorViewController/Adjusters/ImageAdjusterGamma.h"

#include "ImageEditorViewController/Adjusters/GammaTable.h"
#include "ImageEditorViewController/Adjusters/ImageAdjusterGammaInterface.h"

#include <algorithm>

ImageAdjusterGamma::ImageAdjusterGamma() : ImageAdjuster(std::string(kInterfaceName))
{
    registerImageAdjusterGammaInterface();
    // The editor builds the tables when its view loads; a panel made without
    // it must not map every pixel through an empty table.
    build_tables();
}

// The worker reads m_last_gamma through the hook.
ImageAdjusterGamma::~ImageAdjusterGamma() { cancel_background_thread(); }

void ImageAdjusterGamma::viewDidLoad()
{
    m_sld_gamma->setMinimumValue(kMinimumGamma);
    m_sld_gamma->setMaximumValue(kMaximumGamma);
    m_sld_gamma->setValue(kNeutralGamma);
    m_sld_gamma->setFilled_track_image(gfx::Image::named(kFilledTrackImageName));
    m_last_gamma = kNeutralGamma;
}

void ImageAdjusterGamma::on_gamma_value_changed(ui::Control* /*sender*/) {}

void ImageAdjusterGamma::on_gamma_touch_up_inside(ui::Control* /*sender*/)
{
    const float gamma = m_sld_gamma->value();
    if (gamma == m_last_gamma)
        return;
    // Stopped before the value changes under a worker still reading it.
    cancel_background_thread();
    m_last_gamma = gamma;
    const gfx::ImageRef& preview = image();
    const bool is_long =
        preview && uint64_t(preview->pixelWidth()) * uint64_t(preview->pixelHeight()) > kLongPreviewPixels;
    adjust_image_begin(is_long);
}

void ImageAdjusterGamma::adjust_image_with_data(uint8_t* data, int width, int height)
{
    const size_t column = gamma_table_column(m_last_gamma);
    uint8_t map[256];
    for (size_t v = 0; v < 256; ++v)
        map[v] = g_gamma_table[v * kGammaTableColumns + column];
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* pixel = data + i * 4;
        // Premultiplied: a colour above its alpha would be no colour at all.
        const uint8_t alpha = pixel[0];
        pixel[1] = std::min(map[pixel[1]], alpha);
        pixel[2] = std::min(map[pixel[2]], alpha);
        pixel[3] = std::min(map[pixel[3]], alpha);
        if (++m_num_pixels_processed % kProgressStep == 0)
            update_background_adjust_percent();
    }
}

void ImageAdjusterGamma::reset()
{
    ImageAdjuster::reset();
    m_last_gamma = kNeutralGamma;
    if (m_sld_gamma)
        m_sld_gamma->setValue(kNeutralGamma);
}
