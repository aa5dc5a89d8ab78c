// The Documents list: the folder picture, the thumbnail shown when a picture
// cannot be loaded, and the toolbar's help and options icons.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

void folder(gfx::BitmapContext& c)
{
    fillRoundedRectVertically(c, {8, 18, 34, 14}, 4, gfx::Color::rgba(0.45f, 0.68f, 0.95f),
                              gfx::Color::rgba(0.32f, 0.55f, 0.88f));
    fillRoundedRectVertically(c, {8, 26, 74, 54}, 6, gfx::Color::rgba(0.50f, 0.74f, 1.0f),
                              gfx::Color::rgba(0.25f, 0.50f, 0.85f));
}

// A red cross on a pale square: "no picture".
void cross(gfx::BitmapContext& c)
{
    fillRoundedRectVertically(c, {2, 2, 86, 86}, 8, gfx::Color::gray(0.93f), gfx::Color::gray(0.82f));
    c.setStrokeColor(gfx::Color::rgba(0.85f, 0.1f, 0.1f));
    c.setLineWidth(10);
    c.setLineCap(gfx::LineCap::Round);
    c.strokeLineSegments({{24, 24}, {66, 66}, {66, 24}, {24, 66}});
}

void help(gfx::BitmapContext& c)
{
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(3);
    c.strokeEllipseInRect({3, 3, 24, 24});
    c.setFillColor(gfx::Color::white());
    c.fillRect({13.5, 19, 3, 3});
    c.fillRect({13.5, 9, 3, 8});
}

void options(gfx::BitmapContext& c)
{
    c.setFillColor(gfx::Color::white());
    for (gfx::Float y : {7.0, 14.0, 21.0})
        c.fillRect({5, y, 20, 3});
}

}  // namespace

void addDocumentsListImages(Catalogue& catalogue)
{
    catalogue.add("dir.png", 90, 90, folder);
    catalogue.add("cross.png", 90, 90, cross);
    catalogue.add("icon_help.png", 30, 30, help);
    catalogue.add("icon_options.png", 30, 30, options);
}

}  // namespace interface_art
