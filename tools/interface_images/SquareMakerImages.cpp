// The square maker's bar buttons: one plain look for OK, Cancel and the mode
// button, and a lit one for the mode button while the photo is kept whole.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

constexpr gfx::Float kRadius = 8;

// A raised dark key with a light top edge; `lit` glows amber as a switch that is on.
void barButton(gfx::BitmapContext& c, bool lit)
{
    const gfx::Rect all(0, 0, gfx::Float(c.width()), gfx::Float(c.height()));
    const gfx::Rect key = all.insetBy(1, 1);
    if (lit)
        fillRoundedRectVertically(c, key, kRadius, gfx::Color::rgba(0.55f, 0.38f, 0.08f),
                                  gfx::Color::rgba(0.28f, 0.16f, 0.02f));
    else
        fillRoundedRectVertically(c, key, kRadius, gfx::Color::gray(0.38f), gfx::Color::gray(0.14f));
    c.setFillColor(gfx::Color::white().withAlpha(0.18f));
    c.fillRect({key.minX() + kRadius, key.minY() + 1, key.width() - 2 * kRadius, 1});
    strokeRoundedRect(c, key, kRadius,
                      lit ? gfx::Color::rgba(1, 0.8f, 0.2f, 0.9f) : gfx::Color::black().withAlpha(0.8f));
}

}  // namespace

void addSquareMakerImages(Catalogue& catalogue)
{
    catalogue.add("square_maker_button.png", 140, 44, [](auto& c) { barButton(c, false); });
    catalogue.add("square_maker_button_lit.png", 140, 44, [](auto& c) { barButton(c, true); });
}

}  // namespace interface_art
