#pragma once

#include "facebook/picker/VTGridViewCell.h"

#include "uikit/Types.h"
#include "uikit/View.h"

class VTGridView;

// What a VTGridView shows. The grid asks for its shape on reloadData and for
// tiles as they come into view.
class VTGridViewDataSource {
public:
    virtual ~VTGridViewDataSource() = default;

    // The grid's shape. `orientation` 0 scrolls vertically (rows across the
    // width), any other value horizontally (columns down the height). The
    // grid sets every out-parameter to zero or null before asking, so a
    // source that leaves one alone gets an empty grid or no header.
    virtual void gridView(VTGridView& gridView, int& orientation, int& numberOfCells, ui::Size& cellSize,
                          ui::ViewRef& headerView) = 0;
    // The tile for `index`, normally one taken back with
    // dequeueReusableCellWithIdentifier and filled in again.
    virtual VTGridViewCellRef gridView(VTGridView& gridView, unsigned index) = 0;
};
