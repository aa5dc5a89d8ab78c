// The effect preview toolbar: the mask switch and the top bar.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

// The mask switch shows the action it would take: a mask symbol (a disc
// inside a frame) to turn masking on, the same struck through to turn it off.
void maskButton(gfx::BitmapContext& c, bool strikeThrough)
{
    const gfx::Rect all(0, 0, gfx::Float(c.width()), gfx::Float(c.height()));
    fillRoundedRectVertically(c, all.insetBy(1, 1), 8, gfx::Color::gray(0.42f), gfx::Color::gray(0.16f));
    strokeRoundedRect(c, all.insetBy(1, 1), 8, gfx::Color::black().withAlpha(0.8f));
    const gfx::Rect frame(all.midX() - 14, all.midY() - 12, 28, 24);
    c.setFillColor(gfx::Color::gray(0.9f));
    c.fillRect(frame);
    c.setFillColor(gfx::Color::gray(0.1f));
    c.fillEllipseInRect(frame.insetBy(6, 4));
    if (strikeThrough) {
        c.setStrokeColor(gfx::Color::rgba(0.9f, 0.15f, 0.1f));
        c.setLineWidth(3);
        c.setLineCap(gfx::LineCap::Round);
        c.strokeLineSegments({{frame.minX() - 2, frame.maxY() + 2}, {frame.maxX() + 2, frame.minY() - 2}});
    }
}

// The top bar: a dark gradient with a well at each end for the Back and
// Forward arrows, set apart by engraved lines.
void topBarWithArrows(gfx::BitmapContext& c)
{
    fillVertically(c, gfx::Color::gray(0.30f), gfx::Color::gray(0.10f));
    const gfx::Float w = gfx::Float(c.width()), h = gfx::Float(c.height());
    constexpr gfx::Float kWell = 64;
    c.setFillColor(gfx::Color::black().withAlpha(0.25f));
    c.fillRect({0, 0, kWell, h});
    c.fillRect({w - kWell, 0, kWell, h});
    for (const gfx::Float x : {kWell, w - kWell - 1}) {
        c.setFillColor(gfx::Color::black().withAlpha(0.8f));
        c.fillRect({x, 0, 1, h});
        c.setFillColor(gfx::Color::white().withAlpha(0.15f));
        c.fillRect({x + 1, 0, 1, h});
    }
    c.setFillColor(gfx::Color::white().withAlpha(0.2f));
    c.fillRect({0, 0, w, 1});
}

}  // namespace

void addPreviewToolbarImages(Catalogue& catalogue)
{
    catalogue.add("enable_mask.png", 64, 44, [](auto& c) { maskButton(c, false); });
    catalogue.add("disable_mask.png", 64, 44, [](auto& c) { maskButton(c, true); });
    catalogue.add("top_bar_with_arrows.png", 1024, 44, topBarWithArrows);
}

}  // namespace interface_art
