#pragma once

// The brush-stroke painter: turns a photo into a painting of brush stamps.
// It lays a blurred copy of the source into the destination, then stamps a
// grid of randomly chosen, randomly jittered brushes in the colour of the
// source pixel under each: a layer of small stamps everywhere, then a layer
// whose stamp size follows the local edge strength (large on flat areas,
// small along edges). The layers' stamps are decided in order on the calling
// thread and drawn in bands of rows on the engine's workers (RowBands.h),
// with the same bytes as drawing them one after another.
//
// The picture depends on the C library's rand() sequence (three draws per
// stamp); seed it with srand() for a repeatable result.

#include <cstdint>

// One brush: 4 bytes per pixel, rows of bytes_per_row bytes. Byte 1 of a
// pixel is the stamp's keep coverage (the bundle brushes are grey R, G, B, A
// pictures, so byte 1 is their grey level: dark paints, light keeps).
struct image_t {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytes_per_row = 0;
};

// Brushes narrower or lower than this are refused: below it a grid step or a
// jitter range of the painter would be 0.
inline constexpr int kOilPaintMinimumBrushSide = 9;

// What a call did, for callers that want to check the layers.
struct OilPaintStats {
    int size_width[4] = {0, 0, 0, 0};  // the first brush's four sizes, largest first
    int size_height[4] = {0, 0, 0, 0};
    long long first_layer_stamps = 0;
    long long second_layer_stamps[4] = {0, 0, 0, 0};  // by size index, 0 the largest
};

// Paints the width x height ARGB source into the ARGB destination (rows of
// src_row / dst_row bytes, each at least width * 4) with the n brushes at
// scale s. Afterwards the destination holds the painting with A = 255
// everywhere; the source is only read (its edge map is built in scratch).
// With a row_step above 1 only the rows y % row_step == 0 are painted (the
// rows a preview grid reads), with the same bytes, and the others are left
// as they were.
//
// Returns false, and leaves the destination untouched, for invalid input:
// null or overlapping buffers, a size or row length that does not fit, no
// brushes, a brush under kOilPaintMinimumBrushSide in either side, a scale
// that is not positive or makes stamps larger than 65535 pixels, or a row
// step below 1 or so large that a row step of bytes leaves an int. A small
// scale is allowed: grid steps and jitter ranges are then kept at 1 or more.
bool oil_paint_filter(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row,
                      const image_t* brushes, int n, float s, OilPaintStats* stats = nullptr, int row_step = 1);
