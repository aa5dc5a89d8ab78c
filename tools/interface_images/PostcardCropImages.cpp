// The postcard crop screen's frames laid over the crop window, one per card
// orientation and device: a thin white edge with corner marks, clear inside
// so that the photo shows through.

#include "interface_images/Catalogue.h"

#include <string>

namespace interface_art {

namespace {

void cropFrame(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    c.setFillColor(gfx::Color::white().withAlpha(0.7f));
    c.fillRects({{0, 0, w, 1}, {0, h - 1, w, 1}, {0, 0, 1, h}, {w - 1, 0, 1, h}});
    // Corner marks, 20 points long and 3 thick.
    c.setFillColor(gfx::Color::white());
    const gfx::Float m = 20, t = 3;
    c.fillRects({{0, 0, m, t},
                 {0, 0, t, m},
                 {w - m, 0, m, t},
                 {w - t, 0, t, m},
                 {0, h - t, m, t},
                 {0, h - m, t, m},
                 {w - m, h - t, m, t},
                 {w - t, h - m, t, m}});
}

}  // namespace

void addPostcardCropImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/";
    struct Frame {
        const char* name;
        int width;
        int height;
    };
    // The sizes of the crop windows they lie over.
    const Frame frames[] = {{"bg_crop_bounds_horizontal.png", 320, 213},
                            {"bg_crop_bounds_vertical.png", 237, 356},
                            {"bg_crop_bounds_horizontal_ipad.png", 540, 359},
                            {"bg_crop_bounds_vertical_ipad.png", 344, 516}};
    for (const Frame& f : frames)
        catalogue.add(folder + f.name, f.width, f.height, [](auto& c) { cropFrame(c); });
}

}  // namespace interface_art
