// The postcard sign-in screen's entry row: its background, a white box with
// an envelope at the left end (left cap 45, one stretching column, then the
// box's right end, its round corners whole in the 19 columns after it), and
// the "Go" button at its right end.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include "graphics/Text.h"

#include <string>

namespace interface_art {

namespace {

void authEntryRow(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    const gfx::Rect box(10.5f, 4.5f, w - 21, h - 9);
    fillRoundedRectVertically(c, box, 8, gfx::Color::white(), gfx::Color::gray(0.96f));
    strokeRoundedRect(c, box, 8, gfx::Color::gray(0.75f));
    // The envelope: a grey outline with its flap's fold.
    const gfx::Rect envelope(15.5f, h / 2 - 4.5f, 12, 9);
    c.setStrokeColor(gfx::Color::gray(0.55f));
    c.setLineWidth(1);
    c.beginPath();
    c.addRect(envelope);
    c.moveTo(envelope.minX(), envelope.minY());
    c.addLineTo(envelope.midX(), envelope.midY());
    c.addLineTo(envelope.maxX(), envelope.minY());
    c.strokePath();
}

void authGoButton(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    const gfx::Rect face(6.5f, 9.5f, w - 17, h - 19);
    fillRoundedRectVertically(c, face, 6, gfx::Color::rgba(0.42f, 0.80f, 0.35f), gfx::Color::rgba(0.16f, 0.55f, 0.12f));
    strokeRoundedRect(c, face, 6, gfx::Color::black().withAlpha(0.4f));
    const gfx::Font font = gfx::Font::boldSystemFont(15);
    c.setFillColor(gfx::Color::white());
    gfx::drawText(c, "Go", gfx::Rect(face.minX(), face.midY() - font.lineHeight() / 2, face.width(), font.lineHeight()),
                  font, gfx::LineBreakMode::Clip, gfx::TextAlignment::Center);
}

}  // namespace

void addPostcardAuthImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/";
    catalogue.add(folder + "auth_tableview_cell.png", 65, 50, [](auto& c) { authEntryRow(c); });
    catalogue.add(folder + "auth_btn_go.png", 66, 50, [](auto& c) { authGoButton(c); });
}

}  // namespace interface_art
