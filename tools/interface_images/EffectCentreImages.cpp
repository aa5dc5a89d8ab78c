// The crosshair the user drags to place an effect's centre over the picture.

#include "interface_images/Catalogue.h"

namespace interface_art {

namespace {

constexpr int kCrosshairSide = 64;

// A ring with four ticks pointing at the centre, drawn twice (dark, then
// light) so that it reads on bright and on dark pictures alike.
void crosshair(gfx::BitmapContext& c)
{
    const gfx::Float mid = kCrosshairSide / 2.0f;
    const gfx::Rect ring(8, 8, kCrosshairSide - 16, kCrosshairSide - 16);
    const std::vector<gfx::Point> ticks = {
        {mid, 2}, {mid, 22}, {mid, kCrosshairSide - 22.0f}, {mid, kCrosshairSide - 2.0f},
        {2, mid}, {22, mid}, {kCrosshairSide - 22.0f, mid}, {kCrosshairSide - 2.0f, mid}};
    for (const auto& [colour, width] : {std::pair{gfx::Color::gray(0, 0.55f), 4.0f}, {gfx::Color::white(), 2.0f}}) {
        c.setStrokeColor(colour);
        c.setLineWidth(width);
        c.strokeEllipseInRect(ring);
        c.strokeLineSegments(ticks);
    }
    c.setFillColor(gfx::Color::white());
    c.fillEllipseInRect(gfx::Rect(mid - 2, mid - 2, 4, 4));
}

}  // namespace

void addEffectCentreImages(Catalogue& catalogue)
{
    catalogue.add("crosshair.png", kCrosshairSide, kCrosshairSide, crosshair);
}

}  // namespace interface_art
