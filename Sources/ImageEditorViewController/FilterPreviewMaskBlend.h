#pragma once

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"

#include <cstdint>

// The software blend of an effect's result with the unprocessed image through
// the painted mask, which the effect toolbar offers the main screen for every
// masked preview and full-size apply.

// The largest buffer the blend asks for: beyond it the size is taken as a
// mistake rather than tried.
inline constexpr uint64_t kMaxRGBABitmapBytes = uint64_t(1) << 30;

// A context of width x height pixels, bytes R, G, B, A, alpha premultiplied
// last, rows of width * 4 bytes. The pixels start undefined, as a fresh heap
// block: callers draw over all of them. Null with
// "Memory not allocated!" on the error output when the byte count overflows,
// exceeds kMaxRGBABitmapBytes or cannot be allocated; "Context not created!"
// for an empty or negative size.
gfx::BitmapContextRef createRGBABitmapContext(int width, int height);

// The mask's value (its red byte, 0..255, as a float) at the position given as
// fractions of its width and height, interpolated bilinearly between the four
// pixels around it. At the last column or row the window steps back one pixel
// and extrapolates from there; for a mask one pixel wide or high the window
// stays on the buffer, so that column or row is read as it is. `buffer` holds
// width x height pixels of 4 bytes, rows packed.
float mask_get_pixel_bilinar2(const uint8_t* buffer, int width, int height, float fx, float fy);

// A new image of A's pixel size: where the mask is white, A (reversed: B);
// where it is black, B (reversed: A); in between, mixed by the mask's value.
// B and the mask are scaled to A's size; alpha is 255. Null when any of the
// three images is missing, or a buffer cannot be had.
gfx::ImageRef imageFromSoftwareRenderResult(const gfx::ImageRef& imageA, const gfx::ImageRef& imageB,
                                            const gfx::ImageRef& mask, bool reversed);
