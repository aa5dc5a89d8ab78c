// The one-time hint overlay: its panel and its two buttons.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include "graphics/Font.h"
#include "graphics/Text.h"

#include <string>

namespace interface_art {

namespace {

void panel(gfx::BitmapContext& c)
{
    const gfx::Rect body = gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())).insetBy(2, 2);
    fillRoundedRectVertically(c, body, 16, gfx::Color::rgba(0.16f, 0.22f, 0.34f, 0.96f),
                              gfx::Color::rgba(0.05f, 0.08f, 0.15f, 0.96f));
    strokeRoundedRect(c, body, 16, gfx::Color::white().withAlpha(0.85f), 2);
}

void button(gfx::BitmapContext& c, const std::string& title, const gfx::Color& top, const gfx::Color& bottom)
{
    const gfx::Rect all(0, 0, gfx::Float(c.width()), gfx::Float(c.height()));
    fillRoundedRectVertically(c, all.insetBy(1, 1), 8, top, bottom);
    strokeRoundedRect(c, all.insetBy(1, 1), 8, gfx::Color::black().withAlpha(0.7f));
    const gfx::Font font = gfx::Font::boldSystemFont(14);
    const gfx::Float lineHeight = font.lineHeight();
    c.setFillColor(gfx::Color::white());
    gfx::drawText(c, title, gfx::Rect(0, (all.height() - lineHeight) / 2, all.width(), lineHeight), font,
                  gfx::LineBreakMode::Clip, gfx::TextAlignment::Center);
}

}  // namespace

void addToolTipImages(Catalogue& catalogue)
{
    catalogue.add("tooltip_back.png", 280, 260, panel);
    catalogue.add("dontshow_btn.png", 120, 36,
                  [](auto& c) { button(c, "Don't show", gfx::Color::gray(0.45f), gfx::Color::gray(0.2f)); });
    catalogue.add("dismiss_btn.png", 100, 36, [](auto& c) {
        button(c, "OK", gfx::Color::rgba(0.3f, 0.55f, 0.95f), gfx::Color::rgba(0.1f, 0.3f, 0.7f));
    });
}

}  // namespace interface_art
