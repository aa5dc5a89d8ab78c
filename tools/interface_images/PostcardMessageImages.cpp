// The postcard message screen's two personalise buttons, "Add Message" and
// "Add Photo", each in its normal and active (panel open) look, for the
// phone and the pad.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include "graphics/Text.h"

#include <string>

namespace interface_art {

namespace {

void personalizeButton(gfx::BitmapContext& c, const std::string& title, bool active)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    const gfx::Rect face(0.5f, 0.5f, w - 1, h - 1);
    if (active)
        fillRoundedRectVertically(c, face, 6, gfx::Color::gray(0.55f), gfx::Color::gray(0.4f));
    else
        fillRoundedRectVertically(c, face, 6, gfx::Color::white(), gfx::Color::gray(0.86f));
    strokeRoundedRect(c, face, 6, gfx::Color::gray(0.5f));
    const gfx::Font font = gfx::Font::boldSystemFont(h * 0.4f);
    c.setFillColor(active ? gfx::Color::white() : gfx::Color::gray(0.25f));
    gfx::drawText(c, title, gfx::Rect(0, (h - font.lineHeight()) / 2, w, font.lineHeight()), font,
                  gfx::LineBreakMode::Clip, gfx::TextAlignment::Center);
}

}  // namespace

void addPostcardMessageImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/btn_personalize_add_";
    struct Kind {
        const char* name;
        const char* title;
    };
    struct Device {
        const char* suffix;
        int width;
        int height;
    };
    for (const Kind kind : {Kind{"message", "Add Message"}, Kind{"avatar", "Add Photo"}})
        for (const bool active : {false, true})
            for (const Device device : {Device{"", 145, 34}, Device{"_ipad", 255, 44}})
                catalogue.add(folder + kind.name + (active ? "_active" : "") + device.suffix + ".png", device.width,
                              device.height, [title = std::string(kind.title), active](auto& c) {
                                  personalizeButton(c, title, active);
                              });
}

}  // namespace interface_art
