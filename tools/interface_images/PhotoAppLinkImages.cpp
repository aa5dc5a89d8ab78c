// The partner hand-off's screens: the metal behind them, the grid's sunken
// well, the buttons, the more-apps rows and their shadow, and the icon of a
// partner whose own icon is not cached.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

gfx::Rect whole(const gfx::BitmapContext& c) { return gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())); }

// Fine horizontal streaks over grey: brushed metal, seamless when tiled.
void brushedMetal(gfx::BitmapContext& c)
{
    c.setFillColor(gfx::Color::gray(0.55f));
    c.fillRect(whole(c));
    for (int y = 0; y < c.height(); ++y) {
        const float shade = (y * 37 % 11) / 11.0f;
        c.setFillColor(gfx::Color::gray(shade > 0.5f ? 1.0f : 0.0f, 0.03f + 0.05f * shade));
        c.fillRect({0, gfx::Float(y), gfx::Float(c.width()), 1});
    }
}

// A dark rounded well with an inner shadow at the top; its corners are the
// 34-point caps.
void scrollViewWell(gfx::BitmapContext& c)
{
    const gfx::Rect well = whole(c).insetBy(6, 6);
    fillRoundedRectVertically(c, well, 12, gfx::Color::gray(0.16f), gfx::Color::gray(0.26f));
    strokeRoundedRect(c, well, 12, gfx::Color::white().withAlpha(0.35f));
    c.setFillColor(gfx::Color::black().withAlpha(0.35f));
    c.fillRect({well.minX() + 12, well.minY() + 1, well.width() - 24, 2});
}

// A glossy grey key; its caps are 5 wide and 12 high.
void button(gfx::BitmapContext& c)
{
    const gfx::Rect key = whole(c).insetBy(0.5f, 0.5f);
    fillRoundedRectVertically(c, key, 5, gfx::Color::gray(0.55f), gfx::Color::gray(0.28f));
    strokeRoundedRect(c, key, 5, gfx::Color::black().withAlpha(0.6f));
}

void tableCell(gfx::BitmapContext& c)
{
    fillVertically(c, gfx::Color::gray(0.96f), gfx::Color::gray(0.84f));
    c.setFillColor(gfx::Color::white());
    c.fillRect({0, 0, gfx::Float(c.width()), 1});
    c.setFillColor(gfx::Color::gray(0.65f));
    c.fillRect({0, gfx::Float(c.height() - 1), gfx::Float(c.width()), 1});
}

// Dark at the top edge fading to nothing.
void tableShadow(gfx::BitmapContext& c)
{
    fillVertically(c, gfx::Color::black().withAlpha(0.45f), gfx::Color::black().withAlpha(0));
}

// A rounded tile with a question mark drawn from two strokes and a dot.
void unknownIcon(gfx::BitmapContext& c)
{
    const gfx::Rect tile = whole(c).insetBy(1, 1);
    fillRoundedRectVertically(c, tile, 10, gfx::Color::gray(0.78f), gfx::Color::gray(0.5f));
    strokeRoundedRect(c, tile, 10, gfx::Color::black().withAlpha(0.5f));
    const gfx::Float cx = tile.midX();
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(6);
    c.beginPath();
    c.addArc(cx, 21, 9, 3.4f, 0.6f + 6.2832f, false);
    c.addLineTo(cx, 36);
    c.strokePath();
    c.setFillColor(gfx::Color::white());
    c.fillEllipseInRect({cx - 4, 41, 8, 8});
}

}  // namespace

void addPhotoAppLinkImages(Catalogue& catalogue)
{
    catalogue.add("PAL_brushed_metal.png", 64, 64, [](auto& c) { brushedMetal(c); });
    catalogue.add("PAL_scrollview_background.png", 69, 69, [](auto& c) { scrollViewWell(c); });
    catalogue.add("PAL_button_background.png", 11, 25, [](auto& c) { button(c); });
    catalogue.add("PAL_tablecell_background.png", 320, 86, [](auto& c) { tableCell(c); });
    catalogue.add("PAL_tableview_shadow.png", 320, 20, [](auto& c) { tableShadow(c); });
    catalogue.add("PAL_unknown_app_icon.png", 57, 57, [](auto& c) { unknownIcon(c); });
}

}  // namespace interface_art
