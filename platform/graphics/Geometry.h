#pragma once

#include <cmath>
#include <limits>

namespace gfx {

// Coordinates are single precision, as on the 32-bit device the editor's
// arithmetic was designed for: sizes and positions computed here round the
// same way the layout and the effects expect.
using Float = float;

// Point and Size have constructors, not only members, so that Point(x, y)
// compiles with every compiler the builds use, not only those that take
// parenthesised aggregate initialisation.
struct Point {
    Float x = 0;
    Float y = 0;
    constexpr Point() = default;
    constexpr Point(Float px, Float py) : x(px), y(py) {}
    bool operator==(const Point&) const = default;
};

struct Size {
    Float width = 0;
    Float height = 0;
    constexpr Size() = default;
    constexpr Size(Float w, Float h) : width(w), height(h) {}
    bool operator==(const Size&) const = default;
};

// A rectangle by origin and size. A negative width or height is allowed
// (the helpers standardize first, as the platform's do); the null rectangle
// (the result of intersecting disjoint rectangles) has an infinite origin.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(Float x, Float y, Float w, Float h) : origin{x, y}, size{w, h} {}

    static Rect null();
    static Rect zero() { return Rect(); }
    static Rect infinite();

    bool operator==(const Rect&) const = default;

    Float minX() const;
    Float midX() const;
    Float maxX() const;
    Float minY() const;
    Float midY() const;
    Float maxY() const;
    Float width() const { return std::fabs(size.width); }
    Float height() const { return std::fabs(size.height); }

    bool isNull() const;
    // Null, or zero width or height.
    bool isEmpty() const;
    bool isInfinite() const;

    // Non-negative width and height, same area.
    Rect standardized() const;
    // Shrinks each side by dx, dy (grows for negative values); null when the
    // result has a negative size.
    Rect insetBy(Float dx, Float dy) const;
    Rect offsetBy(Float dx, Float dy) const;
    // The overlap, or the null rectangle when they do not overlap (touching
    // edges give a rectangle with zero width or height).
    Rect intersection(const Rect& other) const;
    // The smallest rectangle containing both; a null operand is ignored.
    Rect unionWith(const Rect& other) const;
    // The smallest rectangle with whole-number origin and size containing this one.
    Rect integral() const;
    // Half-open on the max sides, as the platform's point test.
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    bool intersects(const Rect& other) const;
};

// An affine transform in the platform's row-vector convention:
//   x' = a x + c y + tx,  y' = b x + d y + ty.
// concat(t1, t2) applies t1 first, then t2. translate/scale/rotate prepend
// the new step: t.translatedBy(x, y) moves points first and then applies t,
// the same order a drawing context's current transform uses.
struct AffineTransform {
    Float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(Float tx, Float ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform makeScale(Float sx, Float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise by angle radians in a y-up space.
    static AffineTransform makeRotation(Float angle);

    bool isIdentity() const { return *this == AffineTransform{}; }
    AffineTransform translatedBy(Float x, Float y) const;
    AffineTransform scaledBy(Float sx, Float sy) const;
    AffineTransform rotatedBy(Float angle) const;
    // This transform, then other.
    AffineTransform concat(const AffineTransform& other) const;
    // The inverse; the transform itself when it is not invertible (as the platform does).
    AffineTransform inverted() const;
    bool isInvertible() const;

    Point apply(Point p) const;
    // The linear part only (no translation).
    Size apply(Size s) const;
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;
};

inline AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2) { return t1.concat(t2); }

}  // namespace gfx
