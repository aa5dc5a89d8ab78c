// The Facebook posts' images: the message editor's Post badge (a white "f"
// on Facebook's blue) and the preset post's preview logo (the product's lens
// mark on a warm gradient tile).

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

void facebookPostBadge(gfx::BitmapContext& c)
{
    const gfx::Float side = gfx::Float(c.width());
    const gfx::Rect tile = gfx::Rect(0, 0, side, side).insetBy(1, 1);
    fillRoundedRectVertically(c, tile, 5, gfx::Color::rgba(0.29f, 0.42f, 0.69f), gfx::Color::rgba(0.18f, 0.28f, 0.52f));
    // The "f": a stem with a hooked top and a cross bar.
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(side * 0.14f);
    c.setLineCap(gfx::LineCap::Butt);
    c.beginPath();
    c.moveTo(side * 0.52f, side);
    c.addLineTo(side * 0.52f, side * 0.38f);
    c.addQuadCurveTo(side * 0.52f, side * 0.2f, side * 0.72f, side * 0.2f);
    c.strokePath();
    c.strokeLineSegments({{side * 0.34f, side * 0.5f}, {side * 0.72f, side * 0.5f}});
}

void presetShareLogo(gfx::BitmapContext& c)
{
    const gfx::Float side = gfx::Float(c.width());
    const gfx::Rect tile = gfx::Rect(0, 0, side, side).insetBy(2, 2);
    fillRoundedRectVertically(c, tile, side * 0.18f, gfx::Color::rgba(0.98f, 0.62f, 0.2f),
                              gfx::Color::rgba(0.78f, 0.2f, 0.32f));
    const gfx::Rect lens = tile.insetBy(side * 0.2f, side * 0.2f);
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(side * 0.07f);
    c.strokeEllipseInRect(lens);
    c.setFillColor(gfx::Color::white().withAlpha(0.85f));
    c.fillEllipseInRect(lens.insetBy(side * 0.14f, side * 0.14f));
    strokeRoundedRect(c, tile, side * 0.18f, gfx::Color::black().withAlpha(0.3f));
}

}  // namespace

void addFacebookShareImages(Catalogue& catalogue)
{
    catalogue.add("share_facebook_btn.png", 30, 30, facebookPostBadge);
    catalogue.add("preset_share_fx_logo.png", 90, 90, presetShareLogo);
}

}  // namespace interface_art
