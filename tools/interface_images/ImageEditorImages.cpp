// The image editor's brush: the mask a paint stroke's stamp is shaped by.

#include "interface_images/Catalogue.h"

namespace interface_art {

namespace {

constexpr int kBrushMaskSide = 64;

// A soft grey disc on black: the stamp shows fully only near its middle and
// fades to nothing at its rim, so that strokes blend without edges.
void brushMask(gfx::BitmapContext& c)
{
    const gfx::Float side = gfx::Float(kBrushMaskSide);
    c.setFillColor(gfx::Color::black());
    c.fillRect({0, 0, side, side});
    const gfx::Point centre(side / 2, side / 2);
    c.drawRadialGradient({{gfx::Color::gray(0.85f), gfx::Color::gray(0.85f), gfx::Color::black()}, {0, 0.4f, 1}},
                         centre, 0, centre, side / 2, 0);
}

}  // namespace

void addImageEditorImages(Catalogue& catalogue)
{
    catalogue.add("brush_mask.png", kBrushMaskSide, kBrushMaskSide, brushMask);
}

}  // namespace interface_art
