// The sharing screens' buttons: the caption form's size buttons (a flat dark
// key, and a lit one for the size chosen) and the chooser's destinations.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

constexpr gfx::Float kRadius = 7;

void sizeButton(gfx::BitmapContext& c, bool chosen)
{
    const gfx::Rect key = gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())).insetBy(1, 1);
    if (chosen)
        fillRoundedRectVertically(c, key, kRadius, gfx::Color::rgba(0.2f, 0.55f, 0.95f),
                                  gfx::Color::rgba(0.06f, 0.3f, 0.7f));
    else
        fillRoundedRectVertically(c, key, kRadius, gfx::Color::gray(0.3f), gfx::Color::gray(0.18f));
    strokeRoundedRect(c, key, kRadius,
                      chosen ? gfx::Color::rgba(0.65f, 0.85f, 1, 0.95f) : gfx::Color::white().withAlpha(0.25f));
}

// A raised slate key for a destination of the chooser.
void destinationButton(gfx::BitmapContext& c)
{
    const gfx::Rect key = gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())).insetBy(1, 1);
    fillRoundedRectVertically(c, key, 10, gfx::Color::rgba(0.3f, 0.34f, 0.42f), gfx::Color::rgba(0.16f, 0.18f, 0.24f));
    c.setFillColor(gfx::Color::white().withAlpha(0.2f));
    c.fillRect({key.minX() + 10, key.minY() + 1, key.width() - 20, 1});
    strokeRoundedRect(c, key, 10, gfx::Color::black().withAlpha(0.7f));
}

}  // namespace

void addShareImages(Catalogue& catalogue)
{
    catalogue.add("resize_btn.png", 116, 44, [](auto& c) { sizeButton(c, false); });
    catalogue.add("resize_btn-on.png", 116, 44, [](auto& c) { sizeButton(c, true); });
    catalogue.add("share_destination_btn.png", 244, 56, [](auto& c) { destinationButton(c); });
}

}  // namespace interface_art
