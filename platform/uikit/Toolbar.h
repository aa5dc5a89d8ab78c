#pragma once

#include "uikit/BarButtonItem.h"
#include "uikit/View.h"

#include <memory>
#include <vector>

namespace ui {

enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

// A bar of items laid out from the left: buttons and custom views take their
// own widths, fixed spaces theirs, and flexible spaces share what is left.
class Toolbar : public View {
public:
    explicit Toolbar(const Rect& frame = Rect(0, 0, 320, 44));
    ~Toolbar() override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& c);

    // The view showing an item (null for spaces and items not on the bar).
    View* viewForItem(const BarButtonItem* item) const;

    void layoutSubviews() override;
    static constexpr Float kHeight = 44;
    static constexpr Float kMargin = 6;
    static constexpr Float kGap = 10;

private:
    void refreshLook();

    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<ViewRef> views_;
    BarStyle barStyle_ = BarStyle::Default;
    Color tintColor_ = Color::rgba(0.43f, 0.52f, 0.64f, 1);
};

}  // namespace ui
