#pragma once

// Nearest-texel reads of a texture stretched over the current image, with
// the texel's column and row worked out once per image column and once per
// image row instead of at every pixel: the division and the float rounding
// of ImageEditable::get_pixel_relative_x depend on one axis each, so a table
// per axis gives the same texel at every pixel.
//
// At pixel (x, y) of a w x h image it reads the texel that
// get_pixel_relative_x(x, y, w, h) reads, or in the transposed reading the
// one of get_pixel_relative_x(y, x, h, w); colour() and alpha() then give
// what get_pixel_relative_x and get_alpha_relative_x return for it.
//
// Built in prepare_for_process and only read while the pixels run, so any
// number of threads may read it at once. The texture must outlive the reads.

#include "Additional/ImageEditable.h"
#include "PostProcess/PostProcessGlobals.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class RelativeTexelIndex {
public:
    // The tables for a w x h image over `texture` (null: no pixel has a texel).
    void build(const ImageEditable* texture, int w, int h, bool transposed)
    {
        m_data = texture ? texture->data() : nullptr;
        if (!m_data || w <= 0 || h <= 0) {
            m_data = nullptr;
            return;
        }
        const std::ptrdiff_t pixelBytes = ImageEditable::bytesPerPixel();
        const std::ptrdiff_t rowBytes = texture->bytesPerRow();
        // Image columns step along the texture's rows when it is read transposed.
        m_column.build(w, transposed ? texture->height() : texture->width(), transposed ? rowBytes : pixelBytes);
        m_row.build(h, transposed ? texture->width() : texture->height(), transposed ? pixelBytes : rowBytes);
    }

    // Forgets the texture (the tables keep their memory for the next run).
    void clear() { m_data = nullptr; }

    // The part of a texel's byte offset given by image row y; negative when
    // the row maps outside the texture or there is no texture.
    std::ptrdiff_t rowOffset(int y) const { return m_data ? m_row.at(y) : -1; }

    // The texel under image pixel (x, y) whose row part is rowOffset(y), or
    // null when there is none.
    const uint8_t* texel(std::ptrdiff_t rowPart, int x) const
    {
        if (rowPart < 0)
            return nullptr;
        const std::ptrdiff_t columnPart = m_column.at(x);
        return columnPart < 0 ? nullptr : m_data + rowPart + columnPart;
    }

    // Bytes R, G, B of a texel, each times 1/255; zeros for none.
    static RGBTriple colour(const uint8_t* t)
    {
        if (!t)
            return {};
        return {t[0] * kTexelScale, t[1] * kTexelScale, t[2] * kTexelScale};
    }
    // Its A byte / 255; 0 for none.
    static float alpha(const uint8_t* t) { return t ? t[3] * kTexelScale : 0.0f; }

private:
    // The factor ImageEditable reads its bytes with.
    static constexpr float kTexelScale = 1.0f / 255.0f;

    // One axis: the byte offset (texel index times stride) that image
    // position v of 0..frame-1 maps to on an axis of `size` texels.
    class Axis {
    public:
        void build(int frame, unsigned size, std::ptrdiff_t stride)
        {
            m_frame = frame;
            m_size = size;
            m_stride = stride;
            m_table.resize(size_t(frame));
            for (int v = 0; v < frame; ++v)
                m_table[size_t(v)] = offset(v);
        }
        // Positions outside the image are worked out as they come.
        std::ptrdiff_t at(int v) const { return (v >= 0 && v < m_frame) ? m_table[size_t(v)] : offset(v); }

    private:
        // ImageEditable's relative index times the stride; -1 where there is none.
        std::ptrdiff_t offset(int v) const
        {
            const int index = ImageEditable::relativeIndex(v, m_frame, m_size);
            return index < 0 ? -1 : std::ptrdiff_t(index) * m_stride;
        }

        std::vector<std::ptrdiff_t> m_table;
        int m_frame = 0;
        unsigned m_size = 0;
        std::ptrdiff_t m_stride = 0;
    };

    const uint8_t* m_data = nullptr;
    Axis m_column;  // by image column
    Axis m_row;     // by image row
};
