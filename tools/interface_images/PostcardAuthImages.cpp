// The postcard sign-in screen's entry row: its background, a white box
// (left cap 45, one stretching column, then the box's right end, its round
// corners whole in the 19 columns after it), and the "Go" button at its right
// end. The e-mail and the password rows share the background, so it shows no
// sign of either field: the placeholder says which one it is.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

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
}

void authGoButton(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    const gfx::Rect face(6.5f, 9.5f, w - 17, h - 19);
    drawGreenKey(c, face, 6, 0.4f, "Go", 15);
}

}  // namespace

void addPostcardAuthImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/";
    catalogue.add(folder + "auth_tableview_cell.png", 65, 50, [](auto& c) { authEntryRow(c); });
    catalogue.add(folder + "auth_btn_go.png", 66, 50, [](auto& c) { authGoButton(c); });
}

}  // namespace interface_art
