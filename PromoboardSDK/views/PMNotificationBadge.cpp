#include "PromoboardSDK/views/PMNotificationBadge.h"

#include "uikit/Screen.h"

#include "graphics/ImageContext.h"
#include "graphics/Text.h"

#include <numbers>

namespace {

// The width of the text as the sizing measures it: bold at 6 points.
ui::Float sizingTextWidth(const std::string& text)
{
    return gfx::sizeWithFont(text, ui::Font::boldSystemFont(6)).width;
}

size_t characterCount(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

PMNotificationBadge::PMNotificationBadge(std::string text, float scale, bool shining, const ui::Rect& frame)
    : ui::View(frame), badgeShining_(shining), badgeScaleFactor_(scale), badgeBaseSize_(frame.size)
{
    applyViewDefaults();
    autoBadgeSizeWithString(std::move(text));
}

PMNotificationBadge::PMNotificationBadge(std::string text, const ui::Color& stringColor, const ui::Color& insetColor,
                                         bool badgeFrame, const ui::Color& frameColor, float scale, bool shining)
    : ui::View(ui::Rect(0, 0, 25, 25)), badgeTextColor_(stringColor), badgeInsetColor_(insetColor),
      badgeFrameColor_(frameColor), badgeFrame_(badgeFrame), badgeShining_(shining), badgeScaleFactor_(scale)
{
    applyViewDefaults();
    autoBadgeSizeWithString(std::move(text));
}

std::shared_ptr<PMNotificationBadge> PMNotificationBadge::customBadgeWithString(std::string text)
{
    return customBadgeWithString(std::move(text), ui::Rect(0, 0, 25, 25));
}

std::shared_ptr<PMNotificationBadge> PMNotificationBadge::customBadgeWithString(std::string text, const ui::Rect& frame)
{
    return std::make_shared<PMNotificationBadge>(std::move(text), 1.0f, true, frame);
}

std::shared_ptr<PMNotificationBadge>
PMNotificationBadge::customBadgeWithString(std::string text, const ui::Color& stringColor, const ui::Color& insetColor,
                                           bool badgeFrame, const ui::Color& frameColor, float scale, bool shining)
{
    return std::make_shared<PMNotificationBadge>(std::move(text), stringColor, insetColor, badgeFrame, frameColor,
                                                 scale, shining);
}

void PMNotificationBadge::applyViewDefaults()
{
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
    setContentScaleFactor(ui::Screen::mainScreen().scale());
}

void PMNotificationBadge::autoBadgeSizeWithString(std::string text)
{
    const size_t characters = characterCount(text);
    ui::Size size;
    if (characters < 2) {
        size = {badgeBaseSize_.width * badgeScaleFactor_, badgeBaseSize_.width * badgeScaleFactor_};
    } else {
        size = {badgeScaleFactor_ * (badgeBaseSize_.width + ui::Float(characters) + sizingTextWidth(text)),
                badgeBaseSize_.height * badgeScaleFactor_};
    }
    const ui::Rect old = frame();
    setFrame(ui::Rect(old.origin.x, old.origin.y, size.width, size.height));
    badgeText_ = std::move(text);
    setNeedsDisplay();
}

ui::Font PMNotificationBadge::textFont() const
{
    return ui::Font::boldSystemFont(badgeScaleFactor_ * (characterCount(badgeText_) >= 2 ? 10 : 12));
}

ui::Float PMNotificationBadge::frameLineWidth() const
{
    return badgeScaleFactor_ > 1 ? 2 + badgeScaleFactor_ * 0.25f : 2;
}

void PMNotificationBadge::addShapePath(gfx::BitmapContext& context, const ui::Rect& rect) const
{
    constexpr ui::Float pi = std::numbers::pi_v<ui::Float>;
    const ui::Float radius = rect.maxY() * badgeCornerRoundness_;
    const ui::Float margin = rect.maxY() * 0.1f;
    context.beginPath();
    context.addArc(rect.maxX() - margin - radius, rect.minY() + margin + radius, radius, 3 * pi / 2, 0, false);
    context.addArc(rect.maxX() - margin - radius, rect.maxY() - margin - radius, radius, 0, pi / 2, false);
    context.addArc(rect.minX() + margin + radius, rect.maxY() - margin - radius, radius, pi / 2, pi, false);
    context.addArc(rect.minX() + margin + radius, rect.minY() + margin + radius, radius, pi, 3 * pi / 2, false);
    context.closePath();
}

void PMNotificationBadge::drawRoundedRectWithContext(gfx::BitmapContext& context, const ui::Rect& rect)
{
    context.saveGState();
    addShapePath(context, rect);
    context.setFillColor(badgeInsetColor_);
    context.fillPath();
    context.restoreGState();
}

void PMNotificationBadge::drawShineWithContext(gfx::BitmapContext& context, const ui::Rect& rect)
{
    context.saveGState();
    addShapePath(context, rect);
    context.clip();
    const gfx::Gradient shine{{ui::Color::rgba(0.92f, 0.92f, 0.92f, 1.0f), ui::Color::rgba(0.82f, 0.82f, 0.82f, 0.4f)},
                              {0, 0.4f}};
    context.drawLinearGradient(shine, ui::Point{0, 0}, ui::Point{0, rect.maxY() - rect.maxY() * 0.1f}, 0);
    context.restoreGState();
}

void PMNotificationBadge::drawFrameWithContext(gfx::BitmapContext& context, const ui::Rect& rect)
{
    context.saveGState();
    addShapePath(context, rect);
    context.setStrokeColor(badgeFrameColor_);
    context.setLineWidth(frameLineWidth());
    context.strokePath();
    context.restoreGState();
}

void PMNotificationBadge::drawRect(const ui::Rect& rect)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    drawRoundedRectWithContext(*context, rect);
    if (badgeShining_)
        drawShineWithContext(*context, rect);
    if (badgeFrame_)
        drawFrameWithContext(*context, rect);
    if (badgeText_.empty())
        return;
    const ui::Font font = textFont();
    const ui::Size textSize = gfx::sizeWithFont(badgeText_, font);
    context->setFillColor(badgeTextColor_);
    gfx::drawText(*context, badgeText_,
                  ui::Point{rect.size.width / 2 - textSize.width / 2, rect.size.height / 2 - textSize.height / 2},
                  font);
}
