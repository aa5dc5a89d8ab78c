// The size keypad's keys: the ten digits and backspace, 45 x 41 each.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include "graphics/Text.h"

#include <string>

namespace interface_art {

namespace {

constexpr int kKeyWidth = 45;
constexpr int kKeyHeight = 41;
constexpr gfx::Float kKeyRadius = 6;

// A raised key: light at the top, darker below, with a dark rim.
void keyFace(gfx::BitmapContext& c)
{
    const gfx::Rect face = gfx::Rect(0, 0, kKeyWidth, kKeyHeight).insetBy(1, 1);
    fillRoundedRectVertically(c, face, kKeyRadius, gfx::Color::gray(0.55f), gfx::Color::gray(0.25f));
    strokeRoundedRect(c, face, kKeyRadius, gfx::Color::black().withAlpha(0.8f));
}

void digitKey(gfx::BitmapContext& c, int digit)
{
    keyFace(c);
    const gfx::Font font = gfx::Font::boldSystemFont(24);
    const gfx::Float top = (kKeyHeight - font.lineHeight()) / 2;
    c.setFillColor(gfx::Color::white());
    gfx::drawText(c, std::to_string(digit), gfx::Rect(0, top, kKeyWidth, font.lineHeight()), font,
                  gfx::LineBreakMode::Clip, gfx::TextAlignment::Center);
}

// An arrow pointing left whose body holds a cross: delete the last digit.
void backspaceKey(gfx::BitmapContext& c)
{
    keyFace(c);
    const gfx::Float midY = kKeyHeight / 2.0f;
    c.setFillColor(gfx::Color::white());
    c.beginPath();
    c.moveTo(9, midY);
    c.addLineTo(18, midY - 9);
    c.addLineTo(36, midY - 9);
    c.addLineTo(36, midY + 9);
    c.addLineTo(18, midY + 9);
    c.closePath();
    c.fillPath();
    c.setStrokeColor(gfx::Color::gray(0.25f));
    c.setLineWidth(2.5f);
    c.setLineCap(gfx::LineCap::Round);
    c.strokeLineSegments({{22, midY - 5}, {31, midY + 5}, {22, midY + 5}, {31, midY - 5}});
}

}  // namespace

void addNumericKeyboardImages(Catalogue& catalogue)
{
    for (int digit = 0; digit <= 9; ++digit)
        catalogue.add(std::to_string(digit) + "b.png", kKeyWidth, kKeyHeight, [digit](auto& c) { digitKey(c, digit); });
    catalogue.add("backspace.png", kKeyWidth, kKeyHeight, backspaceKey);
}

}  // namespace interface_art
