#pragma once

#include "graphics/Image.h"

namespace gfx {

// The one background a photo's transparent parts are laid on. A transparent
// PNG is flattened onto it once, where the photo enters the editor, so the
// screen, the undo snapshots, the Documents thumbnails and every destination
// (several of which write JPEG, which has no alpha) all show the same pixels.
// White, as a page in any desktop viewer or on paper.
struct PhotoBackground {
    // Every component of the background colour.
    static constexpr uint8_t kLevel = 255;

    // The image laid over the background, opaque, of the same pixel size,
    // scale and orientation; an opaque image (or null) is answered as it is.
    // Null when the memory for the flattened copy runs out.
    static ImageRef flattened(const ImageRef& image);
};

}  // namespace gfx
