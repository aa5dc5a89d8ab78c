// The postcard landing screen's images: the postcard-shaped previews the
// photo sits in (one per orientation and device, of the frames the screen
// gives them) and the service's logo for the navigation bar.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include "graphics/Text.h"

#include <string>

namespace interface_art {

namespace {

// A white card with a soft edge and a stamp corner; the photo covers its middle.
void previewCard(gfx::BitmapContext& c)
{
    const gfx::Rect card(2, 2, gfx::Float(c.width()) - 4, gfx::Float(c.height()) - 4);
    fillRoundedRectVertically(c, card, 4, gfx::Color::white(), gfx::Color::gray(0.92f));
    strokeRoundedRect(c, card, 4, gfx::Color::gray(0.7f));
    c.setStrokeColor(gfx::Color::rgba(0.75f, 0.12f, 0.12f));
    c.setLineWidth(1);
    c.strokeRect({card.maxX() - 24, card.minY() + 6, 16, 18});
}

void logo(gfx::BitmapContext& c)
{
    const gfx::Font font = gfx::Font::boldSystemFont(20);
    c.setFillColor(gfx::Color::rgba(0.75f, 0.12f, 0.12f));
    gfx::drawText(
        c, "Postcards",
        gfx::Rect(0, (gfx::Float(c.height()) - font.lineHeight()) / 2, gfx::Float(c.width()), font.lineHeight()), font,
        gfx::LineBreakMode::Clip, gfx::TextAlignment::Center);
}

}  // namespace

void addPostcardLandingImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/";
    struct Preview {
        const char* name;
        int width;
        int height;
    };
    const Preview previews[] = {{"bg_home_preview_landscape.png", 230, 186},
                                {"bg_home_preview_portrait.png", 186, 230},
                                {"bg_home_preview_landscape_ipad.png", 460, 372},
                                {"bg_home_preview_portrait_ipad.png", 316, 391}};
    for (const Preview& p : previews)
        catalogue.add(folder + p.name, p.width, p.height, previewCard);
    catalogue.add(folder + "img_navigation_logo.png", 120, 30, logo);
}

}  // namespace interface_art
