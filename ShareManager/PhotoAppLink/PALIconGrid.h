#pragma once

#include "uikit/Types.h"

#include <cstddef>
#include <vector>

// Where the send-to screen's icon cells go in a paged scroll view of a given
// size: as many 57 x 77 cells as fit at 80 points each way, spread over the
// width and height left by the margins, page after page.
struct PALIconGrid {
    static constexpr ui::Float kCellWidth = 57;
    static constexpr ui::Float kCellHeight = 77;

    int columns = 1;
    int rows = 1;
    ui::Float columnStep = 0;
    ui::Float rowStep = 0;
    ui::Float topMargin = 0;
    ui::Float sideMargin = 0;
    std::vector<ui::Rect> cellFrames;
    int pages = 0;
    ui::Size contentSize;

    static PALIconGrid layout(ui::Size bounds, size_t cells);
};
