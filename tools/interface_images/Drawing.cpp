#include "interface_images/Drawing.h"

#include "graphics/Text.h"

#include <algorithm>

namespace interface_art {

void addRoundedRect(gfx::BitmapContext& c, const gfx::Rect& r, gfx::Float radius)
{
    const gfx::Float rad = std::min({radius, r.width() / 2, r.height() / 2});
    c.beginPath();
    c.moveTo(r.minX() + rad, r.minY());
    c.addArcToPoint(r.maxX(), r.minY(), r.maxX(), r.maxY(), rad);
    c.addArcToPoint(r.maxX(), r.maxY(), r.minX(), r.maxY(), rad);
    c.addArcToPoint(r.minX(), r.maxY(), r.minX(), r.minY(), rad);
    c.addArcToPoint(r.minX(), r.minY(), r.maxX(), r.minY(), rad);
    c.closePath();
}

void fillRoundedRectVertically(gfx::BitmapContext& c, const gfx::Rect& r, gfx::Float radius, const gfx::Color& top,
                               const gfx::Color& bottom)
{
    c.saveGState();
    addRoundedRect(c, r, radius);
    c.clip();
    c.drawLinearGradient({{top, bottom}, {}}, {r.minX(), r.minY()}, {r.minX(), r.maxY()},
                         gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    c.restoreGState();
}

void strokeRoundedRect(gfx::BitmapContext& c, const gfx::Rect& r, gfx::Float radius, const gfx::Color& colour,
                       gfx::Float lineWidth)
{
    c.saveGState();
    c.setStrokeColor(colour);
    c.setLineWidth(lineWidth);
    addRoundedRect(c, r.insetBy(lineWidth / 2, lineWidth / 2), radius - lineWidth / 2);
    c.strokePath();
    c.restoreGState();
}

void fillVertically(gfx::BitmapContext& c, const gfx::Color& top, const gfx::Color& bottom)
{
    const gfx::Rect all(0, 0, c.width(), c.height());
    c.saveGState();
    c.clipToRect(all);
    c.drawLinearGradient({{top, bottom}, {}}, {0, 0}, {0, gfx::Float(c.height())},
                         gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    c.restoreGState();
}

void drawGreenKey(gfx::BitmapContext& c, const gfx::Rect& face, gfx::Float radius, float edgeAlpha,
                  const std::string& word, gfx::Float fontSize)
{
    fillRoundedRectVertically(c, face, radius, gfx::Color::rgba(0.42f, 0.80f, 0.35f),
                              gfx::Color::rgba(0.16f, 0.55f, 0.12f));
    strokeRoundedRect(c, face, radius, gfx::Color::black().withAlpha(edgeAlpha));
    const gfx::Font font = gfx::Font::boldSystemFont(fontSize);
    c.setFillColor(gfx::Color::white());
    gfx::drawText(c, word, gfx::Rect(face.minX(), face.midY() - font.lineHeight() / 2, face.width(), font.lineHeight()),
                  font, gfx::LineBreakMode::Clip, gfx::TextAlignment::Center);
}

}  // namespace interface_art
