// The profile photo strip of the postcard's message screen: the strip's
// band, the frames of a photo (plain, chosen, the new-photo slot) and the
// marks of the add and no-photo buttons.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include <string>

namespace interface_art {

namespace {

// A light band with a darker line along its top edge.
void stripBand(gfx::BitmapContext& c)
{
    fillVertically(c, gfx::Color::gray(0.90f), gfx::Color::gray(0.80f));
    c.setFillColor(gfx::Color::gray(0.62f));
    c.fillRect({0, 0, gfx::Float(c.width()), 1});
}

// A white photo frame with a soft edge; the photo sits 14 points inside it.
void photoFrame(gfx::BitmapContext& c, const gfx::Color& edge, gfx::Float edgeWidth)
{
    const gfx::Rect frame(9.5f, 9.5f, gfx::Float(c.width()) - 19, gfx::Float(c.height()) - 19);
    c.setFillColor(gfx::Color::white());
    addRoundedRect(c, frame, 4);
    c.fillPath();
    strokeRoundedRect(c, frame, 4, edge, edgeWidth);
}

// A plus sign in the brand's red.
void plusMark(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    c.setFillColor(gfx::Color::rgba(0.75f, 0.13f, 0.13f));
    c.fillRect({w / 2 - 4, h * 0.2f, 8, h * 0.6f});
    c.fillRect({w * 0.2f, h / 2 - 4, w * 0.6f, 8});
}

// A grey circle struck through: no photo.
void noneMark(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    c.setStrokeColor(gfx::Color::gray(0.45f));
    c.setLineWidth(5);
    c.beginPath();
    c.addEllipseInRect({w * 0.15f, h * 0.15f, w * 0.7f, h * 0.7f});
    c.strokePath();
    c.beginPath();
    c.moveTo(w * 0.28f, h * 0.72f);
    c.addLineTo(w * 0.72f, h * 0.28f);
    c.strokePath();
}

}  // namespace

void addPostcardAvatarImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/";
    catalogue.add(folder + "bg_avatar_section.png", 320, 89, [](auto& c) { stripBand(c); });
    catalogue.add(folder + "bg_avatar.png", 88, 88, [](auto& c) { photoFrame(c, gfx::Color::gray(0.6f), 1); });
    catalogue.add(folder + "bg_avatar_selected.png", 88, 88,
                  [](auto& c) { photoFrame(c, gfx::Color::rgba(0.16f, 0.42f, 0.86f), 4); });
    catalogue.add(folder + "bg_avatar_new.png", 88, 88,
                  [](auto& c) { photoFrame(c, gfx::Color::rgba(0.75f, 0.13f, 0.13f), 2); });
    catalogue.add(folder + "btn_avatar_new.png", 60, 60, [](auto& c) { plusMark(c); });
    catalogue.add(folder + "btn_avatar_none.png", 60, 60, [](auto& c) { noneMark(c); });
}

}  // namespace interface_art
