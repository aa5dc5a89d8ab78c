#pragma once

#include "uikit/ScrollView.h"
#include "uikit/Types.h"

class VTGridView;

// The grid's delegate: the scroll view's messages, and the taps.
class VTGridViewDelegate : public ui::ScrollViewDelegate {
public:
    // A tap at `point` (the grid's content space): `operation` 0 for a single
    // tap, 1 otherwise; `index` the tile under the finger, or
    // VTGridView::kNoCellIndex between tiles.
    virtual void gridView(VTGridView& /*gridView*/, int /*operation*/, ui::Point /*point*/, int /*index*/) {}
};
