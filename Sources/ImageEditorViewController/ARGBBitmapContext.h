#pragma once

#include "graphics/BitmapContext.h"

// The one way the engine makes an ARGB drawing context over a fresh buffer:
// width x height pixels, 8 bits per component, width * 4 bytes per row,
// device RGB, alpha premultiplied and first (bytes A, R, G, B), cleared to
// transparent black.
//
// The context owns its buffer; a caller that keeps the pixels beyond the
// context (as the engine keeps its current image) takes them with
// releaseOwnedData() and keeps the context no longer than the buffer.
//
// On failure it writes the reason to the standard error stream and returns
// null: "Memory not allocated!" when the buffer cannot be had (the size is
// beyond what the graphics layer allocates, or memory ran out) and
// "Context not created!" when no context can be made over it (an empty or
// negative size). The device RGB colour space always exists here, so the
// colour-space failure of the platform cannot happen.
gfx::BitmapContextRef CreateARGBBitmapContext(int pixelsWide, int pixelsHigh);
