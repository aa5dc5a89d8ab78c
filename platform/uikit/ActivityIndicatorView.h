#pragma once

#include "uikit/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// The spinning wheel: twelve spokes, the bright one stepping round twelve
// times a second on the run loop's clock while animating.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle style() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    Color color() const { return color_; }
    void setColor(const Color& c);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The spoke drawn brightest (0..11).
    int step() const { return step_; }

    void drawRect(const Rect& rect) override;
    Size sizeThatFits(Size size) const override;

private:
    void tick();
    void scheduleTick();

    ActivityIndicatorViewStyle style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    int step_ = 0;
};

}  // namespace ui
