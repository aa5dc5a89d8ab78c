// The square maker's bar buttons: a raised plate, and the same lit while the
// choice it stands for is on.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

void plate(gfx::BitmapContext& c, bool lit)
{
    const gfx::Rect all(0, 0, gfx::Float(c.width()), gfx::Float(c.height()));
    const gfx::Rect body = all.insetBy(1, 1);
    if (lit)
        fillRoundedRectVertically(c, body, 9, gfx::Color::rgba(0.55f, 0.42f, 0.12f),
                                  gfx::Color::rgba(0.30f, 0.20f, 0.03f));
    else
        fillRoundedRectVertically(c, body, 9, gfx::Color::gray(0.40f), gfx::Color::gray(0.17f));
    strokeRoundedRect(c, body, 9, lit ? gfx::Color::rgba(1, 0.8f, 0.2f) : gfx::Color::black().withAlpha(0.8f));
}

}  // namespace

void addSquareMakerImages(Catalogue& catalogue)
{
    catalogue.add("square_maker_button.png", 140, 44, [](auto& c) { plate(c, false); });
    catalogue.add("square_maker_button_lit.png", 140, 44, [](auto& c) { plate(c, true); });
}

}  // namespace interface_art
