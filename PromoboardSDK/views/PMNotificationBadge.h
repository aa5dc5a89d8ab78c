#pragma once

#include "uikit/View.h"

#include "graphics/BitmapContext.h"

#include <memory>
#include <string>

// A count badge: a rounded red inset with white text, a white frame and a
// shine, sized to its text (25 x 25 points for one character at scale 1,
// wider for more). The main screen puts one on its notifications button.
class PMNotificationBadge : public ui::View {
public:
    PMNotificationBadge(std::string text, float scale, bool shining, const ui::Rect& frame);
    PMNotificationBadge(std::string text, const ui::Color& stringColor, const ui::Color& insetColor, bool badgeFrame,
                        const ui::Color& frameColor, float scale, bool shining);

    static std::shared_ptr<PMNotificationBadge> customBadgeWithString(std::string text);
    static std::shared_ptr<PMNotificationBadge> customBadgeWithString(std::string text, const ui::Rect& frame);
    static std::shared_ptr<PMNotificationBadge> customBadgeWithString(std::string text, const ui::Color& stringColor,
                                                                      const ui::Color& insetColor, bool badgeFrame,
                                                                      const ui::Color& frameColor, float scale,
                                                                      bool shining);

    // Sizes the badge to the text (keeping its origin), keeps the text and redraws.
    void autoBadgeSizeWithString(std::string text);

    const std::string& badgeText() const { return badgeText_; }
    const ui::Color& badgeTextColor() const { return badgeTextColor_; }
    void setBadgeTextColor(const ui::Color& c) { redrawWith(badgeTextColor_, c); }
    const ui::Color& badgeInsetColor() const { return badgeInsetColor_; }
    void setBadgeInsetColor(const ui::Color& c) { redrawWith(badgeInsetColor_, c); }
    const ui::Color& badgeFrameColor() const { return badgeFrameColor_; }
    void setBadgeFrameColor(const ui::Color& c) { redrawWith(badgeFrameColor_, c); }
    bool badgeFrame() const { return badgeFrame_; }
    void setBadgeFrame(bool on) { redrawWith(badgeFrame_, on); }
    bool badgeShining() const { return badgeShining_; }
    void setBadgeShining(bool on) { redrawWith(badgeShining_, on); }
    float badgeCornerRoundness() const { return badgeCornerRoundness_; }
    void setBadgeCornerRoundness(float roundness) { redrawWith(badgeCornerRoundness_, roundness); }
    float badgeScaleFactor() const { return badgeScaleFactor_; }
    void setBadgeScaleFactor(float scale) { badgeScaleFactor_ = scale; }
    ui::Size badgeBaseSize() const { return badgeBaseSize_; }
    void setBadgeBaseSize(ui::Size size) { badgeBaseSize_ = size; }

    // What the drawing uses: the text's font (bold, 12 points x scale for one
    // character, 10 for more) and the frame's line width (2, or 2 + scale / 4
    // above scale 1).
    ui::Font textFont() const;
    ui::Float frameLineWidth() const;

    void drawRect(const ui::Rect& rect) override;
    void drawRoundedRectWithContext(gfx::BitmapContext& context, const ui::Rect& rect);
    void drawShineWithContext(gfx::BitmapContext& context, const ui::Rect& rect);
    void drawFrameWithContext(gfx::BitmapContext& context, const ui::Rect& rect);

private:
    void applyViewDefaults();
    template <class T>
    void redrawWith(T& field, const T& value)
    {
        field = value;
        setNeedsDisplay();
    }
    void addShapePath(gfx::BitmapContext& context, const ui::Rect& rect) const;

    std::string badgeText_;
    ui::Color badgeTextColor_ = ui::Color::white();
    ui::Color badgeInsetColor_ = ui::Color::rgba(1, 0, 0);
    ui::Color badgeFrameColor_ = ui::Color::white();
    bool badgeFrame_ = true;
    bool badgeShining_ = true;
    float badgeCornerRoundness_ = 0.4f;
    float badgeScaleFactor_ = 1;
    ui::Size badgeBaseSize_{25, 25};
};
