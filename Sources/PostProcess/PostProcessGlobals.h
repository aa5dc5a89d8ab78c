#pragma once

// The engine's process-wide state: the current image every effect reads and a
// full run replaces, and the preview grid that preview runs write into.
//
// These are plain globals on purpose: the per-pixel kernels read them in their
// innermost loops. They have no lock of their own. They are written only by
// the engine (`PostProcess::global_pre_init`, `updateContextForData`,
// `global_clean`), either on the one effect worker before its pixel loop or on
// the main thread while no worker runs (a cancel waits for the worker to
// leave first), so a run sees them unchanged from its first pixel to its last.

#include <cstddef>
#include <cstdint>

// One pixel as the effects compute it: three channels, nominally 0..1. Kernels
// return it unclamped; the run clamps when it stores the pixel.
struct RGBTriple {
    float r = 0;
    float g = 0;
    float b = 0;
};

// A colour the effects name in bytes, as a pixel.
constexpr RGBTriple rgbFromBytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// The current image: g_width x g_height pixels of 4 bytes in the order A, R,
// G, B (alpha premultiplied and first, always 255 in what the engine writes),
// rows packed, row 0 the top row. Pixel (x, y) starts at byte
// (x + y * g_width) * 4. Null while the engine is not initialised; owned by
// the engine.
extern uint8_t* gp_data;
extern int g_width;
extern int g_height;
extern int g_bpc;     // bits per component, 8
extern int g_bpp;     // bits per pixel, 32
extern int g_bpp_dv;  // bytes per pixel, 4
extern int g_bypr;    // bytes per row, g_width * 4

// The preview grid: every g_preview_step_x-th column and g_preview_step_y-th
// row of the current image (the two steps are always equal and at least 1),
// g_preview_w x g_preview_h cells in the same pixel layout, cell (i, j) at
// byte (i + j * g_preview_w) * 4. The block holds one spare column and row:
// (g_preview_w + 1) * (g_preview_h + 1) * 4 bytes. Null when there is none.
extern uint8_t* gp_preview_buf;
extern int g_preview_w;
extern int g_preview_h;
extern int g_preview_step_x;
extern int g_preview_step_y;

// The current image, its context and the preview buffer exist.
extern bool g_global_pre_inited;

// The size of the main screen's preview area, in points: 640 x 480, and
// 600 x 800 while the image for the mask painter renders. Set by the main
// screen; read only when the engine sizes a new preview grid.
extern int gPreviewWidth;
extern int gPreviewHeight;

// Bytes of a w x h buffer of the engine's layout, computed without int overflow.
inline size_t PostProcessBufferSize(int w, int h) { return (w > 0 && h > 0) ? size_t(w) * size_t(h) * 4u : 0u; }
