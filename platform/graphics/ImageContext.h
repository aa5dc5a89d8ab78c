#pragma once

#include "graphics/BitmapContext.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

namespace gfx {

// The platform's current-context stack, one per thread: image contexts
// begun with beginImageContext and contexts pushed by view drawing.
//
// An image context has its origin at the top-left, y down, one unit per
// point; its bitmap has ceil(size * scale) pixels per side (a whole-number
// product is taken as is), premultiplied A, R, G, B bytes (no alpha when
// opaque), cleared to transparent (black when opaque). A scale of 0 means the
// screen's scale, which is 1 here.

// False (and nothing pushed, reason logged) for an empty or too large size.
bool beginImageContext(Size size, bool opaque = false, float scale = 1);
// The context on top of this thread's stack, or null.
BitmapContext* currentContext();
// A copy of the top image context's pixels as an image of its scale; null
// when the top of the stack is not an image context.
ImageRef imageFromCurrentImageContext();
// Pops the top image context (nothing when the top is not one).
void endImageContext();

// For view drawing: makes a context current until the matching pop.
void pushContext(BitmapContextRef context);
void popContext();

}  // namespace gfx
