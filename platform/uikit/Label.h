#pragma once

#include "uikit/View.h"

#include <string>

namespace ui {

// One or more lines of text, centred vertically in the bounds.
class Label : public View {
public:
    explicit Label(const Rect& frame = Rect());

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    Color highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const Color& c);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m);
    // 0: as many lines as fit.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n);
    // One-line labels shrink the font (down to minimumFontSize) to fit the width.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    Float minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(Float size);
    BaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
    void setBaselineAdjustment(BaselineAdjustment b) { baselineAdjustment_ = b; }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s);

    // The font drawn with: the label's, or a smaller one when shrinking to fit.
    Font fontToDraw() const;
    // Where the text lands in the bounds.
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    virtual void drawTextInRect(const Rect& rect);

    void drawRect(const Rect& rect) override;
    Size sizeThatFits(Size size) const override;

private:
    void changed();

    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    Color highlightedTextColor_ = Color::clear();
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    Float minimumFontSize_ = 0;
    BaselineAdjustment baselineAdjustment_ = BaselineAdjustment::AlignBaselines;
    Color shadowColor_ = Color::clear();
    Size shadowOffset_{0, -1};
};

}  // namespace ui
