// The main screen's favourite switch: a lit star when the effect is a
// favourite, an outlined one when it is not.

#include "interface_images/Catalogue.h"

#include <cmath>

namespace interface_art {

namespace {

constexpr int kStarSize = 32;

void addStarPath(gfx::BitmapContext& c)
{
    const gfx::Float centre = kStarSize / 2.0f, outer = 14, inner = 5.8f;
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        const gfx::Float radius = i % 2 ? inner : outer;
        const gfx::Float angle = gfx::Float(-M_PI / 2 + i * M_PI / 5);
        const gfx::Float x = centre + radius * std::cos(angle), y = centre + 1 + radius * std::sin(angle);
        if (i == 0)
            c.moveTo(x, y);
        else
            c.addLineTo(x, y);
    }
    c.closePath();
}

void star(gfx::BitmapContext& c, bool on)
{
    if (on) {
        c.saveGState();
        addStarPath(c);
        c.clip();
        c.drawLinearGradient({{gfx::Color::rgba(1, 0.93f, 0.45f), gfx::Color::rgba(0.95f, 0.62f, 0.05f)}, {}}, {0, 2},
                             {0, kStarSize - 2},
                             gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
        c.restoreGState();
    }
    addStarPath(c);
    c.setStrokeColor(on ? gfx::Color::rgba(0.6f, 0.38f, 0.02f) : gfx::Color::gray(0.85f));
    c.setLineWidth(1.5f);
    c.setLineJoin(gfx::LineJoin::Round);
    c.strokePath();
}

}  // namespace

void addFavouriteImages(Catalogue& catalogue)
{
    catalogue.add("star_on.png", kStarSize, kStarSize, [](auto& c) { star(c, true); });
    catalogue.add("star_off.png", kStarSize, kStarSize, [](auto& c) { star(c, false); });
}

}  // namespace interface_art
