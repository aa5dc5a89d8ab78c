// The postcard client's bar buttons and the back of the card. The plain, done
// and back buttons are drawn at their narrowest: the screens stretch them by
// their middle column, so their caps (5, 5 and 14 points) are drawn here whole.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

constexpr gfx::Float kButtonRadius = 5;

// A light bar key with a soft top edge, or the done button's blue one.
void barKey(gfx::BitmapContext& c, const gfx::Rect& key, bool done)
{
    if (done)
        fillRoundedRectVertically(c, key, kButtonRadius, gfx::Color::rgba(0.45f, 0.62f, 0.95f),
                                  gfx::Color::rgba(0.13f, 0.35f, 0.78f));
    else
        fillRoundedRectVertically(c, key, kButtonRadius, gfx::Color::gray(0.98f), gfx::Color::gray(0.80f));
    strokeRoundedRect(c, key, kButtonRadius, gfx::Color::black().withAlpha(0.45f));
}

void plainButton(gfx::BitmapContext& c, bool done)
{
    barKey(c, gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())).insetBy(0.5f, 0.5f), done);
}

// The key with an arrow-shaped left end: a point 14 points deep.
void backButton(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    barKey(c, gfx::Rect(8, 0.5f, w - 8.5f, h - 1), false);
    c.beginPath();
    c.moveTo(0.5f, h / 2);
    c.addLineTo(13, 0.5f);
    c.addLineTo(13, h - 0.5f);
    c.closePath();
    c.setFillColor(gfx::Color::gray(0.9f));
    c.fillPath();
}

// The order button: a green key with a cart-like line of dots.
void orderButton(gfx::BitmapContext& c)
{
    const gfx::Rect key = gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())).insetBy(0.5f, 0.5f);
    // The bar item is the image alone (no title over it), so it carries its word.
    drawGreenKey(c, key, kButtonRadius, 0.45f, "Order", 13);
}

// The back of the card: a white card, a stamp box top right, address lines
// on the right half and a dividing line in the middle.
void cardBack(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    c.setFillColor(gfx::Color::white());
    c.fillRect({0, 0, w, h});
    c.setStrokeColor(gfx::Color::gray(0.75f));
    c.strokeRectWithWidth({w - w * 0.17f, h * 0.06f, w * 0.12f, h * 0.16f}, 1);
    c.setFillColor(gfx::Color::gray(0.8f));
    c.fillRect({w / 2, h * 0.08f, 1, h * 0.84f});
    for (int line = 0; line < 4; ++line)
        c.fillRect({w * 0.56f, h * (0.45f + 0.12f * line), w * 0.38f, 1});
}

}  // namespace

void addPostcardImages(Catalogue& catalogue)
{
    catalogue.add("Postcard.framework/Resources/btn_navigation_bar.png", 11, 29,
                  [](auto& c) { plainButton(c, false); });
    catalogue.add("Postcard.framework/Resources/btn_navigation_bar_done.png", 11, 29,
                  [](auto& c) { plainButton(c, true); });
    catalogue.add("Postcard.framework/Resources/btn_navigation_bar_back.png", 23, 29, [](auto& c) { backButton(c); });
    catalogue.add("Postcard.framework/Resources/btn_order_baritem.png", 68, 29, [](auto& c) { orderButton(c); });
    catalogue.add("Postcard.framework/Resources/img_product_back.png", 300, 200, [](auto& c) { cardBack(c); });
    catalogue.add("Postcard.framework/Resources/img_product_back_ipad.png", 520, 347, [](auto& c) { cardBack(c); });
}

}  // namespace interface_art
