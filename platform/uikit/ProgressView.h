#pragma once

#include "uikit/View.h"

namespace ui {

enum class ProgressViewStyle { Default = 0, Bar = 1 };

// A horizontal bar filled to the progress (0..1).
class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    explicit ProgressView(const Rect& frame);

    float progress() const { return progress_; }
    // Clamped to 0..1; a value that is not a number is ignored.
    void setProgress(float progress);
    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle s);
    Color progressTintColor() const { return tint_; }
    void setProgressTintColor(const Color& c);
    Color trackTintColor() const { return track_; }
    void setTrackTintColor(const Color& c);

    void drawRect(const Rect& rect) override;

private:
    ProgressViewStyle style_ = ProgressViewStyle::Default;
    float progress_ = 0;
    Color tint_ = Color::rgba(0.16f, 0.42f, 0.85f, 1);
    Color track_ = Color::gray(0.85f);
};

}  // namespace ui
