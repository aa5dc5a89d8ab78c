#pragma once

#include "uikit/Control.h"

namespace ui {

// A row of dots, one per page, the current one bright. A tap on the left
// half goes one page back, on the right half one forward, and sends value
// changed; a change in code sends nothing.
class PageControl : public Control {
public:
    static constexpr Float kDotDiameter = 7;
    static constexpr Float kDotSpacing = 9;

    explicit PageControl(const Rect& frame = Rect());

    int numberOfPages() const { return numberOfPages_; }
    // The current page is kept within the new count.
    void setNumberOfPages(int pages);
    int currentPage() const { return currentPage_; }
    // Clamped to the pages there are.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);

    void endTrackingWithTouch(Touch* touch, const Event* event) override;
    void drawRect(const Rect& rect) override;
    Size sizeForNumberOfPages(int pages) const;

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
};

}  // namespace ui
