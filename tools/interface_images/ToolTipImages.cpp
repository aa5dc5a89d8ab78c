// The hint overlay: its back panel and its two answer buttons. The message
// is a label laid over the panel, so the panel leaves its middle plain.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

constexpr int kBackWidth = 280, kBackHeight = 220;
constexpr int kButtonHeight = 34;

// A dark rounded panel with a light rim, like the other floating boxes.
void tooltipBack(gfx::BitmapContext& c)
{
    const gfx::Rect all(0, 0, gfx::Float(c.width()), gfx::Float(c.height()));
    fillRoundedRectVertically(c, all.insetBy(1, 1), 14, gfx::Color::rgba(0.16f, 0.20f, 0.28f),
                              gfx::Color::rgba(0.06f, 0.08f, 0.12f));
    strokeRoundedRect(c, all.insetBy(1, 1), 14, gfx::Color::white().withAlpha(0.55f), 2);
}

void buttonBody(gfx::BitmapContext& c, const gfx::Color& top, const gfx::Color& bottom)
{
    const gfx::Rect all(0, 0, gfx::Float(c.width()), gfx::Float(c.height()));
    fillRoundedRectVertically(c, all.insetBy(1, 1), 8, top, bottom);
    strokeRoundedRect(c, all.insetBy(1, 1), 8, gfx::Color::black().withAlpha(0.7f));
}

// "Never again": a struck-through circle on a muted red.
void dontShowButton(gfx::BitmapContext& c)
{
    buttonBody(c, gfx::Color::rgba(0.62f, 0.22f, 0.20f), gfx::Color::rgba(0.38f, 0.10f, 0.09f));
    const gfx::Float cx = gfx::Float(c.width()) / 2, cy = gfx::Float(c.height()) / 2, r = 10;
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(3);
    c.strokeEllipseInRect({cx - r, cy - r, 2 * r, 2 * r});
    c.setLineCap(gfx::LineCap::Round);
    c.strokeLineSegments({{cx - r * 0.7f, cy + r * 0.7f}, {cx + r * 0.7f, cy - r * 0.7f}});
}

// "Got it": a tick on a muted green.
void dismissButton(gfx::BitmapContext& c)
{
    buttonBody(c, gfx::Color::rgba(0.26f, 0.55f, 0.30f), gfx::Color::rgba(0.12f, 0.34f, 0.15f));
    const gfx::Float cx = gfx::Float(c.width()) / 2, cy = gfx::Float(c.height()) / 2;
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(3);
    c.setLineCap(gfx::LineCap::Round);
    c.strokeLineSegments({{cx - 9, cy}, {cx - 3, cy + 7}, {cx - 3, cy + 7}, {cx + 10, cy - 8}});
}

}  // namespace

void addToolTipImages(Catalogue& catalogue)
{
    catalogue.add("tooltip_back.png", kBackWidth, kBackHeight, tooltipBack);
    catalogue.add("dontshow_btn.png", 110, kButtonHeight, dontShowButton);
    catalogue.add("dismiss_btn.png", 90, kButtonHeight, dismissButton);
}

}  // namespace interface_art
