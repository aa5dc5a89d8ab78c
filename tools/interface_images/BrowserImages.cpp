// The effect browser: its four tab buttons (lit and dark), the edit toggle,
// the add-preset and show-original buttons, the lit tab's backdrop, the
// category row and its arrow, the favourite star and the preset cell's edit
// and share buttons.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include <cmath>
#include <numbers>

namespace interface_art {

namespace {

const gfx::Color kLit = gfx::Color::rgba(1, 0.8f, 0.2f);
const gfx::Color kDark = gfx::Color::gray(0.6f);

gfx::Rect bounds(const gfx::BitmapContext& c) { return gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())); }

// The glyphs, each drawn in the colour of its button's state, centred in the image.
enum class Glyph { Categories, AllEffects, Favorites, Presets, Edit, AddPreset, Original, Share };

void star(gfx::BitmapContext& c, gfx::Point centre, gfx::Float outer)
{
    constexpr gfx::Float pi = std::numbers::pi_v<gfx::Float>;
    c.beginPath();
    for (int k = 0; k < 10; ++k) {
        const gfx::Float radius = k % 2 ? outer * 0.45f : outer;
        const gfx::Float angle = -pi / 2 + gfx::Float(k) * pi / 5;
        const gfx::Float x = centre.x + radius * std::cos(angle), y = centre.y + radius * std::sin(angle);
        if (k == 0)
            c.moveTo(x, y);
        else
            c.addLineTo(x, y);
    }
    c.closePath();
    c.fillPath();
}

void glyph(gfx::BitmapContext& c, Glyph g, const gfx::Color& colour)
{
    const gfx::Rect all = bounds(c);
    const gfx::Point mid{all.midX(), all.midY()};
    c.setFillColor(colour);
    c.setStrokeColor(colour);
    c.setLineWidth(2);
    switch (g) {
    case Glyph::Categories:  // a folder
        c.fillRect({mid.x - 12, mid.y - 8, 10, 4});
        c.fillRect({mid.x - 12, mid.y - 5, 24, 15});
        break;
    case Glyph::AllEffects:  // a grid of nine
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                c.fillRect({mid.x - 11 + col * 8, mid.y - 11 + row * 8, 6, 6});
        break;
    case Glyph::Favorites: star(c, mid, 12); break;
    case Glyph::Presets:  // stacked layers
        for (int k = 0; k < 3; ++k)
            c.strokeRect({mid.x - 11 + k * 3, mid.y - 10 + k * 5, 18, 10});
        break;
    case Glyph::Edit:  // three lines and a grip
        for (int k = 0; k < 3; ++k)
            c.fillRect({mid.x - 12, mid.y - 8 + k * 7, 24, 3});
        break;
    case Glyph::AddPreset:  // a plus
        c.fillRect({mid.x - 2, mid.y - 11, 4, 22});
        c.fillRect({mid.x - 11, mid.y - 2, 22, 4});
        break;
    case Glyph::Original:  // a framed landscape
        c.strokeRect({mid.x - 13, mid.y - 9, 26, 18});
        c.beginPath();
        c.moveTo(mid.x - 11, mid.y + 7);
        c.addLineTo(mid.x - 3, mid.y - 3);
        c.addLineTo(mid.x + 3, mid.y + 3);
        c.addLineTo(mid.x + 7, mid.y - 1);
        c.addLineTo(mid.x + 11, mid.y + 7);
        c.closePath();
        c.fillPath();
        break;
    case Glyph::Share:  // an arrow out of a tray
        c.fillRect({mid.x - 2, mid.y - 10, 4, 14});
        c.beginPath();
        c.moveTo(mid.x - 7, mid.y - 5);
        c.addLineTo(mid.x, mid.y - 12);
        c.addLineTo(mid.x + 7, mid.y - 5);
        c.closePath();
        c.fillPath();
        c.strokeRect({mid.x - 9, mid.y, 18, 9});
        break;
    }
}

// A button: a dark key, lit (amber glyph on a warmer key) or dark.
void button(gfx::BitmapContext& c, Glyph g, bool lit)
{
    const gfx::Rect key = bounds(c).insetBy(2, 2);
    if (lit)
        fillRoundedRectVertically(c, key, 6, gfx::Color::rgba(0.36f, 0.27f, 0.10f), gfx::Color::gray(0.12f));
    else
        fillRoundedRectVertically(c, key, 6, gfx::Color::gray(0.26f), gfx::Color::gray(0.10f));
    strokeRoundedRect(c, key, 6, gfx::Color::black().withAlpha(0.8f));
    glyph(c, g, lit ? kLit : kDark);
}

// The edit and share buttons of a preset row: a glyph on a round key.
void roundKey(gfx::BitmapContext& c, Glyph g)
{
    const gfx::Rect key = bounds(c).insetBy(3, 3);
    c.setFillColor(gfx::Color::gray(0.22f));
    c.fillEllipseInRect(key);
    glyph(c, g, gfx::Color::gray(0.85f));
}

}  // namespace

void addBrowserImages(Catalogue& catalogue)
{
    struct Tab {
        const char* stem;
        Glyph glyph;
    };
    for (const Tab& tab : {Tab{"categories", Glyph::Categories}, Tab{"alleffects", Glyph::AllEffects},
                           Tab{"favorites", Glyph::Favorites}, Tab{"presets", Glyph::Presets}}) {
        const Glyph g = tab.glyph;
        catalogue.add(std::string(tab.stem) + "_on.png", 80, 44, [g](auto& c) { button(c, g, true); });
        catalogue.add(std::string(tab.stem) + "_off.png", 80, 44, [g](auto& c) { button(c, g, false); });
    }
    catalogue.add("edit_on.png", 60, 44, [](auto& c) { button(c, Glyph::Edit, true); });
    catalogue.add("edit_off.png", 60, 44, [](auto& c) { button(c, Glyph::Edit, false); });
    catalogue.add("add_preset_on.png", 60, 44, [](auto& c) { button(c, Glyph::AddPreset, true); });
    catalogue.add("add_preset_off.png", 60, 44, [](auto& c) { button(c, Glyph::AddPreset, false); });
    catalogue.add("show_original.png", 60, 44, [](auto& c) { button(c, Glyph::Original, false); });
    catalogue.add("tab_selected_background.png", 80, 44, [](auto& c) {
        fillRoundedRectVertically(c, bounds(c).insetBy(1, 1), 8, kLit.withAlpha(0.35f), kLit.withAlpha(0.05f));
    });
    catalogue.add("categories_cell.png", 320, 63, [](auto& c) {
        fillVertically(c, gfx::Color::gray(0.24f), gfx::Color::gray(0.14f));
        c.setFillColor(gfx::Color::black().withAlpha(0.6f));
        c.fillRect({0, 62, 320, 1});
    });
    catalogue.add("categories_arrow.png", 20, 20, [](auto& c) {
        c.setFillColor(kDark);
        c.beginPath();
        c.moveTo(6, 3);
        c.addLineTo(16, 10);
        c.addLineTo(6, 17);
        c.closePath();
        c.fillPath();
    });
    catalogue.add("fav_star_on.png", 40, 40, [](auto& c) {
        c.setFillColor(kLit);
        star(c, {20, 21}, 16);
    });
    catalogue.add("fav_star_off.png", 40, 40, [](auto& c) {
        c.setFillColor(gfx::Color::gray(0.35f));
        star(c, {20, 21}, 16);
    });
    catalogue.add("preset_edit.png", 40, 40, [](auto& c) { roundKey(c, Glyph::Edit); });
    catalogue.add("preset_share.png", 40, 40, [](auto& c) { roundKey(c, Glyph::Share); });
}

}  // namespace interface_art
