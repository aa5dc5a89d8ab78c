#pragma once

#include "graphics/Geometry.h"

#include <vector>

namespace gfx {

// A path of straight and cubic segments. Arcs, ellipses, rounded corners and
// quadratic curves are stored as cubic curves (a quarter circle or less per
// curve, error below 0.03 % of the radius), so that an affine transform of
// the path is exact. Angles are in radians, measured from the x axis toward
// the y axis; `clockwise` is judged in a y-up space, as the platform's arcs.
class Path {
public:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        Point p[3];  // Move/Line: p[0]; Curve: control points p[0], p[1], end p[2]
    };

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    bool hasCurrentPoint() const { return hasCurrent_; }
    Point currentPoint() const { return current_; }

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void quadCurveTo(Point control, Point end);
    void closeSubpath();

    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    // Arc around centre from startAngle to endAngle; a line joins the current
    // point to the arc's start when there is one.
    void addArc(Point centre, Float radius, Float startAngle, Float endAngle, bool clockwise);
    // The corner-rounding arc: tangent to the lines current point -> p1 and
    // p1 -> p2, with the given radius (a line to p1 when they are collinear).
    void addArcToPoint(Point p1, Point p2, Float radius);
    // A rectangle with arc corners of the given radii (clamped to half the sides).
    void addRoundedRect(const Rect& r, Float cornerWidth, Float cornerHeight);
    void addPath(const Path& other, const AffineTransform& t = AffineTransform::identity());

    Path transformed(const AffineTransform& t) const;
    // The bounding box of all points including control points; null when empty.
    Rect boundingBox() const;
    // Even-odd or non-zero containment, on the path flattened into lines.
    bool contains(Point p, bool evenOdd = false) const;

    static Path rect(const Rect& r);
    static Path ellipse(const Rect& r);
    static Path roundedRect(const Rect& r, Float radius);

private:
    void ensureStart(Point p);
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
    bool hasCurrent_ = false;
};

}  // namespace gfx
