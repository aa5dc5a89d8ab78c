// The main screen's favourite button: a five-pointed star, gold and filled
// for a favourite, a grey outline otherwise, the same shape in both so the
// button does not jump when it flips.

#include "interface_images/Catalogue.h"

#include <cmath>

namespace interface_art {

namespace {

constexpr int kStarSize = 44;

// The star's outline as the current path: five outer points on a circle
// round the centre, the first straight up, with inner corners between them.
void addStar(gfx::BitmapContext& c)
{
    const gfx::Float centre = kStarSize / 2.0f;
    const gfx::Float outer = 18, inner = 7.5f;
    c.beginPath();
    for (int k = 0; k < 10; ++k) {
        const double angle = -M_PI / 2 + double(k) * M_PI / 5;
        const gfx::Float radius = (k % 2 == 0) ? outer : inner;
        const gfx::Float x = centre + radius * gfx::Float(std::cos(angle));
        const gfx::Float y = centre + 1 + radius * gfx::Float(std::sin(angle));
        if (k == 0)
            c.moveTo(x, y);
        else
            c.addLineTo(x, y);
    }
    c.closePath();
}

void star(gfx::BitmapContext& c, bool on)
{
    c.setLineJoin(gfx::LineJoin::Round);
    if (on) {
        addStar(c);
        c.setFillColor(gfx::Color::rgba(1.0f, 0.80f, 0.15f));
        c.fillPath();
    }
    addStar(c);
    c.setLineWidth(2);
    c.setStrokeColor(on ? gfx::Color::rgba(0.75f, 0.50f, 0.0f) : gfx::Color::gray(0.65f));
    c.strokePath();
}

}  // namespace

void addFavouriteButtonImages(Catalogue& catalogue)
{
    catalogue.add("star_on.png", kStarSize, kStarSize, [](auto& c) { star(c, true); });
    catalogue.add("star_off.png", kStarSize, kStarSize, [](auto& c) { star(c, false); });
}

}  // namespace interface_art
