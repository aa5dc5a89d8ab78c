#include "uikit/Switch.h"

#include "uikit/Touch.h"

#include "graphics/ImageContext.h"
#include "graphics/Path.h"
#include "graphics/Text.h"

namespace ui {

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, Size{79, 27}))
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
}

void Switch::setOn(bool on, bool /*animated*/)
{
    if (on_ == on)
        return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(const Color& c)
{
    onTint_ = c;
    setNeedsDisplay();
}

void Switch::endTrackingWithTouch(Touch* touch, const Event* event)
{
    // Flips when the finger lifts over the switch.
    if (touch && pointInside(touch->locationInView(this), event)) {
        on_ = !on_;
        setNeedsDisplay();
        sendActionsForControlEvents(ControlEventValueChanged, event);
    }
}

void Switch::drawRect(const Rect&)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx)
        return;
    const Rect b = bounds().insetBy(1, 1);
    const Float r = b.height() / 2;
    ctx->setFillColor(on_ ? onTint_ : Color::gray(0.93f));
    ctx->beginPath();
    ctx->addPath(gfx::Path::roundedRect(b, r));
    ctx->fillPath();
    ctx->setStrokeColor(Color::gray(0.6f));
    ctx->setLineWidth(1);
    ctx->beginPath();
    ctx->addPath(gfx::Path::roundedRect(b, r));
    ctx->strokePath();
    const Font font = Font::boldSystemFont(15);
    ctx->setFillColor(on_ ? Color::white() : Color::gray(0.45f));
    const Rect textRect = on_
        ? Rect(b.origin.x, b.midY() - font.lineHeight() / 2, b.width() - 2 * r, font.lineHeight())
        : Rect(b.origin.x + 2 * r, b.midY() - font.lineHeight() / 2, b.width() - 2 * r, font.lineHeight());
    gfx::drawText(*ctx, on_ ? "ON" : "OFF", textRect, font, gfx::LineBreakMode::Clip, gfx::TextAlignment::Center);
    const Rect knob =
        on_ ? Rect(b.maxX() - 2 * r, b.origin.y, 2 * r, 2 * r) : Rect(b.origin.x, b.origin.y, 2 * r, 2 * r);
    ctx->setFillColor(Color::white());
    ctx->fillEllipseInRect(knob.insetBy(0.5f, 0.5f));
    ctx->setStrokeColor(Color::gray(0.55f));
    ctx->strokeEllipseInRect(knob.insetBy(0.5f, 0.5f));
}

}  // namespace ui
