#pragma once

#include "uikit/Control.h"

#include "graphics/Image.h"

#include <string>
#include <vector>

namespace ui {

enum class SegmentedControlStyle { Plain = 0, Bordered = 1, Bar = 2, Bezeled = 3 };

// A row of segments of which one is selected; choosing another one sends
// value-changed. A momentary control selects nothing lastingly.
class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {});
    explicit SegmentedControl(const Rect& frame);

    int numberOfSegments() const { return int(segments_.size()); }
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void insertSegmentWithImage(gfx::ImageRef image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(const std::string& title, int segment);
    std::string titleForSegmentAtIndex(int segment) const;
    void setImage(gfx::ImageRef image, int segment);
    gfx::ImageRef imageForSegmentAtIndex(int segment) const;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;
    // 0: the segment shares the width with the others.
    void setWidth(Float width, int segment);
    Float widthForSegmentAtIndex(int segment) const;

    int selectedSegmentIndex() const { return selected_; }
    // Selects without sending value-changed (kNoSegment selects none).
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }
    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle s);
    Color tintColor() const { return tint_; }
    void setTintColor(const Color& c);

    // The segment under a point of the bounds (kNoSegment outside).
    int segmentAtPoint(Point p) const;
    Rect rectForSegment(int segment) const;

    void endTrackingWithTouch(Touch* touch, const Event* event) override;
    void drawRect(const Rect& rect) override;

private:
    struct Segment {
        std::string title;
        gfx::ImageRef image;
        bool enabled = true;
        Float width = 0;
    };
    bool valid(int i) const { return i >= 0 && i < int(segments_.size()); }
    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
    Color tint_ = Color::rgba(0.20f, 0.40f, 0.80f, 1);
};

}  // namespace ui
