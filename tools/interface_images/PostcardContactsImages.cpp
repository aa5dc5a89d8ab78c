// The postcard recipient list's member marks: a small round stamp before the
// address of a recipient who is a member of the service, in colour when the
// member's address is known and grey while it is pending.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include <string>

namespace interface_art {

namespace {

void memberMark(gfx::BitmapContext& c, const gfx::Color& colour)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    c.setFillColor(colour);
    c.beginPath();
    c.addEllipseInRect(gfx::Rect(0.5f, 0.5f, w - 1, h - 1));
    c.fillPath();
    // A white postmark ring inside.
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(1.5f);
    c.beginPath();
    c.addEllipseInRect(gfx::Rect(w * 0.3f, h * 0.3f, w * 0.4f, h * 0.4f));
    c.strokePath();
}

}  // namespace

void addPostcardContactsImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/";
    catalogue.add(folder + "magic_logo.png", 15, 15,
                  [](auto& c) { memberMark(c, gfx::Color::rgba(0.80f, 0.12f, 0.14f)); });
    catalogue.add(folder + "magic_logo_gray.png", 15, 15, [](auto& c) { memberMark(c, gfx::Color::gray(0.6f)); });
}

}  // namespace interface_art
