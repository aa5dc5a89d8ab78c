#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace gfx {

// ISO A4 in PostScript points (1/72 inch): the page a printer that does not
// say otherwise gets.
inline constexpr Size kA4PageSize{595.28, 841.89};

// A PDF of one page of `pageSize` points holding the bitmap fitted on it:
// scaled (up or down) until it touches two opposite edges, aspect kept,
// centred. The image goes in at its own pixel size, so a printer rasterises
// it at the resolution it has rather than at one guessed here.
fnd::Result<fnd::Data> makeOnePagePDF(const Bitmap& bitmap, Size pageSize = kA4PageSize);

}  // namespace gfx
