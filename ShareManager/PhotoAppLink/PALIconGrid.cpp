#include "ShareManager/PhotoAppLink/PALIconGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr ui::Float kSlot = 80;
// Below this height the grid is squeezed: smaller margins.
constexpr ui::Float kRoomyHeight = 220;
constexpr ui::Float kBottomRoom = 8;

}  // namespace

PALIconGrid PALIconGrid::layout(ui::Size bounds, size_t cells)
{
    PALIconGrid grid;
    const ui::Float width = bounds.width;
    const ui::Float height = bounds.height;
    const bool roomy = height >= kRoomyHeight;
    grid.topMargin = roomy ? 23 : 12;
    grid.sideMargin = roomy ? 23 : 18;
    const ui::Float usableWidth = width - 2 * grid.sideMargin;
    const ui::Float usableHeight = height - 2 * grid.topMargin - kBottomRoom;
    // At least one cell a page, however small the area: a page of none would
    // never end.
    grid.columns = std::max(1, int(std::floor(usableWidth / kSlot)));
    grid.rows = std::max(1, int(std::floor(usableHeight / kSlot)));
    grid.columnStep = std::floor(
        (usableWidth - kCellWidth * ui::Float(grid.columns)) / ui::Float(std::max(grid.columns - 1, 1)) + kCellWidth);
    grid.rowStep = std::floor(
        (usableHeight - kCellHeight * ui::Float(grid.rows)) / ui::Float(std::max(grid.rows - 1, 1)) + kCellHeight);

    int column = 0;
    int row = 0;
    int page = 0;
    for (size_t i = 0; i < cells; ++i) {
        grid.cellFrames.emplace_back(ui::Float(page) * width + grid.sideMargin + ui::Float(column) * grid.columnStep,
                                     grid.topMargin + ui::Float(row) * grid.rowStep, kCellWidth, kCellHeight);
        if (++column == grid.columns) {
            column = 0;
            if (++row == grid.rows) {
                row = 0;
                ++page;
            }
        }
    }
    grid.pages = page + ((column != 0 || row != 0) ? 1 : 0);
    grid.contentSize = ui::Size{ui::Float(grid.pages) * width, height};
    return grid;
}
