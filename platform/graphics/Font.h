#pragma once

#include "graphics/Geometry.h"

#include <string>

namespace gfx {

// A font by name and size in points (user units). Every name maps onto the
// project's own font files so that text metrics are the same on every
// machine: the platform's "Helvetica" family, its system font and any other
// name become Liberation Sans (metric-compatible with Helvetica/Arial);
// a name containing "Bold" takes the bold face, "Oblique" or "Italic" the
// italic one.
struct Font {
    std::string name;
    Float size = 12;

    static constexpr const char* kSystemFontName = "Helvetica";
    static constexpr const char* kBoldSystemFontName = "Helvetica-Bold";

    static Font systemFont(Float size) { return {kSystemFontName, size}; }
    static Font boldSystemFont(Float size) { return {kBoldSystemFontName, size}; }
    static Font named(std::string name, Float size) { return {std::move(name), size}; }

    bool isBold() const;
    bool isItalic() const;

    // Metrics in points: distance from the baseline up to the top of the
    // tallest glyphs, down to the bottom (positive), and the line height
    // (ascender + descender), as the layout uses them.
    Float ascender() const;
    Float descender() const;
    Float lineHeight() const;

    bool operator==(const Font&) const = default;
};

}  // namespace gfx
