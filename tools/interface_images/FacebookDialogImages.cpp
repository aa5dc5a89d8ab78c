// The Facebook web dialog's close button: a white cross on a dark disc with
// a white rim, readable over the dialog's grey frame and over a page.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

constexpr int kCloseSide = 29;

void closeButton(gfx::BitmapContext& c)
{
    const gfx::Float side = gfx::Float(c.width());
    const gfx::Rect disc(3, 3, side - 6, side - 6);
    c.setFillColor(gfx::Color::rgba(0.1f, 0.1f, 0.1f, 0.9f));
    c.fillEllipseInRect(disc);
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(2);
    c.strokeEllipseInRect(disc);
    const gfx::Float centre = side / 2, arm = 4.5f;
    c.setLineWidth(2.5f);
    c.setLineCap(gfx::LineCap::Round);
    c.strokeLineSegments({{centre - arm, centre - arm},
                          {centre + arm, centre + arm},
                          {centre + arm, centre - arm},
                          {centre - arm, centre + arm}});
}

}  // namespace

void addFacebookDialogImages(Catalogue& catalogue)
{
    catalogue.add("FacebookClientResources.bundle/FCDialog/images/close.png", kCloseSide, kCloseSide, closeButton);
}

}  // namespace interface_art
