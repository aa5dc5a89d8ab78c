#pragma once

#include "PostProcess/PostProcessGlobals.h"

#include "graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string_view>

// An image decoded into an owned RGBA buffer for per-pixel reads: the
// overlay and texture images that effects take from the bundle.
//
// Pixel layout: bytes R, G, B, A, alpha premultiplied and last, rows of
// width * 4 bytes, row 0 the top row. Reads outside the bitmap give zeros, and
// an empty (0 x 0) object, which a missing resource can give, reads as zeros
// everywhere.
//
// Read-only once made, so one object may be read by several runs and threads
// at once (the bundle images are shared through the resource cache); the
// reads allocate nothing.
class ImageEditable {
public:
    // The image's bitmap as stored, at its own pixel size. Null (logged) for
    // a null image or a bitmap that cannot be allocated.
    static std::unique_ptr<ImageEditable> create(const gfx::ImageRef& image);
    // The same, stretched to width x height.
    static std::unique_ptr<ImageEditable> create(const gfx::ImageRef& image, int width, int height);

    // The bundle resource `name` ("jpg" tried first, then "png"), stretched to
    // width x height when the request and the image (by its point size) are
    // both landscape, and to height x width (the request transposed) in every
    // other case. A missing resource gives a transparent black bitmap of that
    // size (logged). Null only when the bitmap cannot be allocated. A found
    // resource is decoded and stretched once per file and size, and shared.
    static std::shared_ptr<const ImageEditable> setup_overlay(std::string_view name, int width, int height);
    // The same resource look-up, at the image's own pixel size (0 x 0 when
    // the resource is missing).
    static std::shared_ptr<const ImageEditable> setup_overlay_e(std::string_view name);

    // Bytes R, G, B of pixel (x, y), each times 1/255; zeros outside.
    RGBTriple get_pixel_x(int x, int y) const;
    // The A byte / 255; 0 outside.
    float get_alpha_x(int x, int y) const;
    // Bilinear sample at (u, v), both clamped to 0..1 (NaN counts as 0):
    // X = u * width, x0 = min(floor(X), width - 2), fx = X - x0 (so u = 1
    // extrapolates from the last two columns with fx = 2); likewise in y. A
    // bitmap one pixel wide or high uses that one column or row.
    RGBTriple get_pixel_u(float u, float v) const;
    // get_pixel_u at the same relative position of a w x h frame.
    RGBTriple get_pixel_relative_e_x(int x, int y, int w, int h) const;
    // The nearest pixel at the same relative position of a w x h frame:
    // (whole part of x / w * width, whole part of y / h * height).
    RGBTriple get_pixel_relative_x(int x, int y, int w, int h) const;
    float get_alpha_relative_x(int x, int y, int w, int h) const;

    unsigned int width() const { return m_width; }
    unsigned int height() const { return m_height; }
    unsigned int bytesPerRow() const { return m_bytesPerRow; }
    // The index on an axis of `size` pixels that position v of a frame of
    // `frame` positions maps to in the relative reads: v / frame * size in
    // float, its whole part toward zero; -1 where that lies outside the axis
    // or is NaN.
    static int relativeIndex(int v, int frame, unsigned int size);
    static constexpr unsigned int bytesPerPixel() { return 4; }
    static constexpr unsigned int bitsPerComponent() { return 8; }
    const uint8_t* data() const { return m_img_data.get(); }

private:
    ImageEditable(std::unique_ptr<uint8_t[]> data, int width, int height);
    static std::unique_ptr<ImageEditable> draw(const gfx::Bitmap* bitmap, int width, int height);
    // The bytes of pixel (x, y), or null when outside.
    const uint8_t* pixelAt(int x, int y) const;

    unsigned int m_bytesPerRow;
    unsigned int m_width;
    unsigned int m_height;
    std::unique_ptr<uint8_t[]> m_img_data;
};
