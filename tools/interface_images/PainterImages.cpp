// The mask painter's mode and show-mask keys, each plain and lit, the lit
// one marking the mode in force. Its background and the spinner's backing are
// the main screen's.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include <functional>

namespace interface_art {

namespace {

constexpr gfx::Float kKeyRadius = 10;

// A dark key, amber when lit, with its symbol drawn in light grey (or white
// when lit) by `symbol` inside the key's rectangle.
void modeKey(gfx::BitmapContext& c, bool lit, const std::function<void(gfx::BitmapContext&, const gfx::Rect&)>& symbol)
{
    const gfx::Rect key = gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())).insetBy(1, 1);
    if (lit)
        fillRoundedRectVertically(c, key, kKeyRadius, gfx::Color::rgba(0.62f, 0.42f, 0.08f),
                                  gfx::Color::rgba(0.32f, 0.18f, 0.02f));
    else
        fillRoundedRectVertically(c, key, kKeyRadius, gfx::Color::gray(0.34f), gfx::Color::gray(0.12f));
    strokeRoundedRect(c, key, kKeyRadius, lit ? gfx::Color::rgba(1, 0.8f, 0.2f) : gfx::Color::black().withAlpha(0.8f));
    const gfx::Color ink = lit ? gfx::Color::white() : gfx::Color::gray(0.82f);
    c.setFillColor(ink);
    c.setStrokeColor(ink);
    c.setLineWidth(3);
    c.setLineCap(gfx::LineCap::Round);
    symbol(c, key.insetBy(12, 12));
}

// A brush: a slanted handle ending in a round tip.
void brushSymbol(gfx::BitmapContext& c, const gfx::Rect& r)
{
    c.strokeLineSegments({{r.maxX(), r.minY()}, {r.midX() + 2, r.midY() - 2}});
    c.fillEllipseInRect(gfx::Rect(r.minX(), r.midY() - 4, r.width() / 2 + 4, r.height() / 2 + 4));
}

// An eraser: a tilted block with a line under it.
void eraserSymbol(gfx::BitmapContext& c, const gfx::Rect& r)
{
    c.beginPath();
    c.moveTo(r.minX() + 4, r.maxY() - 10);
    c.addLineTo(r.midX() + 6, r.minY() + 2);
    c.addLineTo(r.maxX(), r.minY() + 10);
    c.addLineTo(r.midX() - 2, r.maxY() - 2);
    c.closePath();
    c.fillPath();
    c.strokeLineSegments({{r.minX(), r.maxY()}, {r.maxX(), r.maxY()}});
}

// Pan and zoom: arrows to the four sides.
void moveSymbol(gfx::BitmapContext& c, const gfx::Rect& r)
{
    const gfx::Float x = r.midX(), y = r.midY(), h = r.width() / 2, a = 5;
    c.strokeLineSegments({{x - h, y}, {x + h, y}, {x, y - h}, {x, y + h}});
    c.strokeLineSegments({{x - h, y},
                          {x - h + a, y - a},
                          {x - h, y},
                          {x - h + a, y + a},
                          {x + h, y},
                          {x + h - a, y - a},
                          {x + h, y},
                          {x + h - a, y + a},
                          {x, y - h},
                          {x - a, y - h + a},
                          {x, y - h},
                          {x + a, y - h + a},
                          {x, y + h},
                          {x - a, y + h - a},
                          {x, y + h},
                          {x + a, y + h - a}});
}

// Show mask: a frame with a red blot in it.
void maskSymbol(gfx::BitmapContext& c, const gfx::Rect& r)
{
    c.strokeRect(r);
    c.setFillColor(gfx::Color::rgba(0.9f, 0.1f, 0.1f, 0.85f));
    c.fillEllipseInRect(r.insetBy(6, 8));
}

}  // namespace

void addPainterImages(Catalogue& catalogue)
{
    struct Key {
        const char* plain;
        const char* lit;
        void (*symbol)(gfx::BitmapContext&, const gfx::Rect&);
    };
    for (const Key& key :
         {Key{"paintfx.png", "paintfx_on.png", brushSymbol}, Key{"erasefx.png", "erasefx_on.png", eraserSymbol},
          Key{"pan&zoom.png", "pan&zoom_on.png", moveSymbol}, Key{"showmask.png", "showmask_on.png", maskSymbol}}) {
        const auto symbol = key.symbol;
        catalogue.add(key.plain, 56, 56, [symbol](auto& c) { modeKey(c, false, symbol); });
        catalogue.add(key.lit, 56, 56, [symbol](auto& c) { modeKey(c, true, symbol); });
    }
}

}  // namespace interface_art
