#pragma once

#include "uikit/Types.h"

namespace ui {

// A rectangle of whole pixels.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelBox&) const = default;
};

// Where the interface lands in a window of any size: scaled to fit, keeping
// its aspect, centred, with black bars on the two sides it does not fill
// (letterboxed). All in the window's drawable pixels.
struct InterfaceFit {
    // The interface's size in points and the drawable's in pixels.
    static InterfaceFit make(Size interfaceSize, int drawableWidth, int drawableHeight);

    Size interfaceSize;
    // Drawable pixels per interface point.
    double factor = 1;
    // The pixels the interface covers: whole pixels, at least one each way.
    PixelBox area;

    // The interface point under a drawable pixel position (outside the
    // interface when the position is on a bar).
    Point toInterface(Point drawable) const;
    // The drawable position of an interface point.
    Point toDrawable(Point interfacePoint) const;
    bool covers(Point drawable) const;
};

// The window size (in screen coordinates) a window first opens at: the
// interface at `desktopScale` screen units per point, shrunk (keeping its
// aspect) until it and its frame (the title bar and borders, `frame`: the
// total width and height they add) fit the usable screen area.
Size initialWindowSize(Size interfaceSize, float desktopScale, Size usableArea, Size frame);

// The scale the interface is rendered at for a drawable showing it at
// `factor` pixels per point: the next whole scale (1 to 4), so a drawable
// larger than the interface gets the detail its pixels can show, and a
// surface at that scale is only ever shrunk to the window, never stretched
// up from a coarser one.
float renderScaleFor(double factor);

}  // namespace ui
