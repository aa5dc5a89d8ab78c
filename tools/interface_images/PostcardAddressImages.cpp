// The postcard address form's bar under the form, which holds its black
// button, and the address-book button at the end of the name field: a
// small card with a person on it.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include <string>

namespace interface_art {

namespace {

void bottomBar(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    fillVertically(c, gfx::Color::gray(0.93f), gfx::Color::gray(0.82f));
    // A light line over a dark one marks the bar's top edge.
    c.setFillColor(gfx::Color::gray(0.7f));
    c.fillRect({0, 0, w, 1});
    c.setFillColor(gfx::Color::white());
    c.fillRect({0, 1, w, 1});
}

void addressBookButton(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    const gfx::Rect face(0.5f, 0.5f, w - 1, h - 1);
    fillRoundedRectVertically(c, face, 5, gfx::Color::white(), gfx::Color::gray(0.87f));
    strokeRoundedRect(c, face, 5, gfx::Color::gray(0.62f));
    // The card, and the person on it: a head over shoulders.
    const gfx::Rect card((w - 20) / 2, (h - 15) / 2, 20, 15);
    strokeRoundedRect(c, card, 2, gfx::Color::gray(0.45f));
    c.setFillColor(gfx::Color::gray(0.45f));
    c.fillEllipseInRect({card.minX() + 4, card.minY() + 3, 5, 5});
    c.beginPath();
    c.addArc(card.minX() + 6.5f, card.maxY() - 1.5f, 4.5f, 3.14159265f, 0, false);
    c.closePath();
    c.fillPath();
    c.fillRects({{card.minX() + 12, card.minY() + 4, 5, 1.5f}, {card.minX() + 12, card.minY() + 8, 5, 1.5f}});
}

}  // namespace

void addPostcardAddressImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/";
    catalogue.add(folder + "bg_button_bottom.png", 320, 60, [](auto& c) { bottomBar(c); });
    catalogue.add(folder + "btn_addressbook.png", 41, 28, [](auto& c) { addressBookButton(c); });
}

}  // namespace interface_art
