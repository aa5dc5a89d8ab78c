#pragma once

// Bilinear reads of a texture at the relative position of a pixel in a
// frame, with the two texels and the weight along each axis worked out once
// per position instead of at every pixel. ImageEditable::get_pixel_u clamps,
// scales and splits each coordinate on its own, so a table per axis gives
// the same four texels, the same weights and the same sum at every pixel.
//
// sample(a, b) returns what get_pixel_relative_e_x(a, b, uFrame, vFrame)
// returns for the texture the tables were built for.
//
// Built in prepare_for_process and only read while the pixels run, so any
// number of threads may read it at once. The texture must outlive the reads.

#include "Additional/ImageEditable.h"
#include "PostProcess/ClampToUnit.h"
#include "PostProcess/PostProcessGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

class RelativeBilinearIndex {
public:
    // Tables for positions 0..uFrame across the texture's width and
    // 0..vFrame down its height (null or empty texture: every sample is black).
    void build(const ImageEditable* texture, int uFrame, int vFrame)
    {
        m_data = texture ? texture->data() : nullptr;
        if (!m_data || texture->width() == 0 || texture->height() == 0 || uFrame <= 0 || vFrame <= 0) {
            m_data = nullptr;
            return;
        }
        m_u.build(uFrame, int(texture->width()), ImageEditable::bytesPerPixel());
        m_v.build(vFrame, int(texture->height()), texture->bytesPerRow());
    }

    // Forgets the texture (the tables keep their memory for the next run).
    void clear() { m_data = nullptr; }

    // The bilinear colour at position a of the width's frame and b of the height's.
    // Always inlined: returned through memory, the colour costs a
    // store-forwarding stall at every pixel of a span.
    [[gnu::always_inline]] RGBTriple sample(int a, int b) const
    {
        if (!m_data)
            return {};
        const Entry x = m_u.at(a);
        const Entry y = m_v.at(b);
        const uint8_t* p00 = m_data + y.first + x.first;
        const uint8_t* p10 = m_data + y.first + x.second;
        const uint8_t* p01 = m_data + y.second + x.first;
        const uint8_t* p11 = m_data + y.second + x.second;
        // Channel by channel, spelled out so that the compiler keeps the
        // three in registers (this runs once per pixel).
        const auto channel = [&](int c) {
            const float top = x.rest * float(p00[c]) + x.weight * float(p10[c]);
            const float bottom = x.rest * float(p01[c]) + x.weight * float(p11[c]);
            return (top * y.rest + bottom * y.weight) * kTexelScale;
        };
        return {channel(0), channel(1), channel(2)};
    }

private:
    // The factor ImageEditable reads its bytes with.
    static constexpr float kTexelScale = 1.0f / 255.0f;

    // The byte offsets of the two texels a position falls between, the
    // weight of the second (which is 2 at the far edge: the last two texels
    // extrapolate) and 1 minus it.
    struct Entry {
        std::ptrdiff_t first;
        std::ptrdiff_t second;
        float weight;
        float rest;
    };

    class Axis {
    public:
        void build(int frame, int size, std::ptrdiff_t stride)
        {
            m_frame = frame;
            m_size = size;
            m_stride = stride;
            m_table.resize(size_t(frame) + 1);
            for (int v = 0; v <= frame; ++v)
                m_table[size_t(v)] = entry(v);
        }
        // Positions outside 0..frame are worked out as they come.
        Entry at(int v) const { return (v >= 0 && v <= m_frame) ? m_table[size_t(v)] : entry(v); }

    private:
        // v / frame clamped to 0..1 (NaN as 0) and scaled to the axis; the
        // lower texel is the whole part, kept within the last full pair.
        Entry entry(int v) const
        {
            const float t = float(v) / float(m_frame);
            const float X = clamp_to_unit(t) * float(m_size);
            const int i0 = std::max(0, std::min(int(std::floor(X)), m_size - 2));
            const int i1 = std::min(i0 + 1, m_size - 1);
            const float weight = X - float(i0);
            return {std::ptrdiff_t(i0) * m_stride, std::ptrdiff_t(i1) * m_stride, weight, 1.0f - weight};
        }

        std::vector<Entry> m_table;
        int m_frame = 0;
        int m_size = 0;
        std::ptrdiff_t m_stride = 0;
    };

    const uint8_t* m_data = nullptr;
    Axis m_u;
    Axis m_v;
};
