#pragma once

#include <cstdint>

namespace gfx {

// A colour in the device RGB space, components 0..1, alpha not premultiplied.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;

    static Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
    static Color gray(float w, float a = 1) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// The only colour space the editor uses; kept as a type so that call sites
// read like the drawing code they were designed as.
enum class ColorSpace { DeviceRGB };

// Memory layout of a 32-bit pixel: the order of its four bytes in memory,
// 8 bits per component, colour premultiplied by alpha where there is one.
//  - PremultipliedFirst: A, R, G, B  (the effects engine's buffers)
//  - PremultipliedLast:  R, G, B, A  (texture and overlay bitmaps)
//  - NoneSkipFirst:      X, R, G, B  (opaque; X reads as 255)
//  - NoneSkipLast:       R, G, B, X  (opaque; X reads as 255)
// Bitmaps and contexts of this layer always store 255 in a skipped byte, so
// a skip layout is byte-for-byte the premultiplied layout with full alpha.
enum class AlphaInfo { PremultipliedFirst, PremultipliedLast, NoneSkipFirst, NoneSkipLast };

inline bool hasAlpha(AlphaInfo info)
{
    return info == AlphaInfo::PremultipliedFirst || info == AlphaInfo::PremultipliedLast;
}
inline bool alphaFirst(AlphaInfo info)
{
    return info == AlphaInfo::PremultipliedFirst || info == AlphaInfo::NoneSkipFirst;
}

enum class BlendMode {
    Normal,    // source over
    Clear,     // sets covered pixels to transparent (black in an opaque context)
    Copy,      // replaces covered pixels with the source
    Multiply,  // multiplies the covered pixels by the source: white keeps them, black darkens to black
};

// How a drawn image is sampled: None picks the nearest source pixel; Low,
// Medium and Default interpolate bilinearly between the four nearest pixel
// centres (edges clamped); High also averages over the source area when
// shrinking by more than half.
enum class InterpolationQuality { Default, None, Low, Medium, High };

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

}  // namespace gfx
