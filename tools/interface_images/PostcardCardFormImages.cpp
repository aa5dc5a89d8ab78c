// The postcard card form's pictures: the saved-card and change-card buttons,
// the credits notice's background (stretched by its one middle point, at 3/7
// across and 14/29 down) and the card number's valid and invalid marks.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

// A small grey key; its caption is drawn by the form's own button.
void cardFormKey(gfx::BitmapContext& c, const gfx::Color& top, const gfx::Color& bottom)
{
    const gfx::Rect key = gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())).insetBy(0.5f, 0.5f);
    fillRoundedRectVertically(c, key, 5, top, bottom);
    strokeRoundedRect(c, key, 5, gfx::Color::black().withAlpha(0.4f));
}

// A card outline on the key: saved cards show a filled stripe, "change" an open one.
void cardKey(gfx::BitmapContext& c, bool saved)
{
    cardFormKey(c, gfx::Color::gray(0.96f), gfx::Color::gray(0.78f));
    c.setStrokeColor(gfx::Color::gray(0.35f));
    c.strokeRectWithWidth({8, 5, 18, 13}, 1);
    c.setFillColor(gfx::Color::gray(0.35f));
    c.fillRect({8, 8, 18, saved ? 3.0f : 1.0f});
}

void creditsBackground(gfx::BitmapContext& c)
{
    fillRoundedRectVertically(c, gfx::Rect(0.5f, 0.5f, 13, 28), 5, gfx::Color::rgba(0.38f, 0.62f, 0.30f),
                              gfx::Color::rgba(0.20f, 0.45f, 0.16f));
    strokeRoundedRect(c, gfx::Rect(0.5f, 0.5f, 13, 28), 5, gfx::Color::black().withAlpha(0.35f));
}

// A round mark: green with a tick, or red with a cross.
void cardMark(gfx::BitmapContext& c, bool valid)
{
    c.setFillColor(valid ? gfx::Color::rgba(0.20f, 0.65f, 0.25f) : gfx::Color::rgba(0.80f, 0.15f, 0.15f));
    c.fillEllipseInRect({1, 1, 20, 20});
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(2.5f);
    if (valid)
        c.strokeLineSegments({{6, 11}, {9.5f, 15}, {9.5f, 15}, {16, 7}});
    else
        c.strokeLineSegments({{7, 7}, {15, 15}, {15, 7}, {7, 15}});
}

}  // namespace

void addPostcardCardFormImages(Catalogue& catalogue)
{
    catalogue.add("Postcard.framework/Resources/btn_saved_cc.png", 110, 23, [](auto& c) { cardKey(c, true); });
    catalogue.add("Postcard.framework/Resources/btn_change_cc.png", 110, 23, [](auto& c) { cardKey(c, false); });
    catalogue.add("Postcard.framework/Resources/bg_credits.png", 14, 29, creditsBackground);
    catalogue.add("Postcard.framework/Resources/img_cc_valid.png", 22, 22, [](auto& c) { cardMark(c, true); });
    catalogue.add("Postcard.framework/Resources/img_cc_invalid.png", 22, 22, [](auto& c) { cardMark(c, false); });
}

}  // namespace interface_art
