#include "graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gfx {

void Path::moveTo(Point p)
{
    elements_.push_back({Op::Move, {p, {}, {}}});
    current_ = subpathStart_ = p;
    hasCurrent_ = true;
}

void Path::ensureStart(Point p)
{
    if (!hasCurrent_)
        moveTo(p);
}

void Path::lineTo(Point p)
{
    ensureStart(p);
    elements_.push_back({Op::Line, {p, {}, {}}});
    current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point end)
{
    ensureStart(c1);
    elements_.push_back({Op::Curve, {c1, c2, end}});
    current_ = end;
}

void Path::quadCurveTo(Point c, Point end)
{
    ensureStart(c);
    const Point p0 = current_;
    const Point c1{p0.x + 2.0f / 3.0f * (c.x - p0.x), p0.y + 2.0f / 3.0f * (c.y - p0.y)};
    const Point c2{end.x + 2.0f / 3.0f * (c.x - end.x), end.y + 2.0f / 3.0f * (c.y - end.y)};
    curveTo(c1, c2, end);
}

void Path::closeSubpath()
{
    if (!hasCurrent_)
        return;
    elements_.push_back({Op::Close, {}});
    current_ = subpathStart_;
}

void Path::addRect(const Rect& rect)
{
    const Rect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    closeSubpath();
}

void Path::addEllipseInRect(const Rect& rect)
{
    const Rect r = rect.standardized();
    const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2.0, ry = r.height() / 2.0;
    const double k = 0.5522847498307936;  // 4/3 (sqrt(2) - 1): a quarter circle as one cubic
    auto P = [](double x, double y) { return Point{Float(x), Float(y)}; };
    moveTo(P(cx + rx, cy));
    curveTo(P(cx + rx, cy + k * ry), P(cx + k * rx, cy + ry), P(cx, cy + ry));
    curveTo(P(cx - k * rx, cy + ry), P(cx - rx, cy + k * ry), P(cx - rx, cy));
    curveTo(P(cx - rx, cy - k * ry), P(cx - k * rx, cy - ry), P(cx, cy - ry));
    curveTo(P(cx + k * rx, cy - ry), P(cx + rx, cy - k * ry), P(cx + rx, cy));
    closeSubpath();
}

void Path::addArc(Point c, Float radius, Float startAngle, Float endAngle, bool clockwise)
{
    const double twoPi = 2 * std::numbers::pi;
    double a0 = startAngle, a1 = endAngle;
    double sweep = a1 - a0;
    // Counter-clockwise (increasing angle) sweeps are 0..2pi, clockwise ones 0..-2pi.
    if (!clockwise) {
        if (sweep < 0)
            sweep = std::fmod(sweep, twoPi) + twoPi;
        if (sweep > twoPi)
            sweep = twoPi;
    } else {
        if (sweep > 0)
            sweep = std::fmod(sweep, twoPi) - twoPi;
        if (sweep < -twoPi)
            sweep = -twoPi;
    }
    const double r = radius;
    const Point start{Float(c.x + r * std::cos(a0)), Float(c.y + r * std::sin(a0))};
    if (hasCurrent_)
        lineTo(start);
    else
        moveTo(start);
    const int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        const double t0 = a0 + i * step, t1 = t0 + step;
        const double c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
        curveTo({Float(c.x + r * (c0 - k * s0)), Float(c.y + r * (s0 + k * c0))},
                {Float(c.x + r * (c1 + k * s1)), Float(c.y + r * (s1 - k * c1))},
                {Float(c.x + r * c1), Float(c.y + r * s1)});
    }
}

void Path::addArcToPoint(Point p1, Point p2, Float radius)
{
    if (!hasCurrent_) {
        moveTo(p1);
        return;
    }
    const Point p0 = current_;
    const double v1x = p0.x - p1.x, v1y = p0.y - p1.y, v2x = p2.x - p1.x, v2y = p2.y - p1.y;
    const double l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
    const double cross = v1x * v2y - v1y * v2x;
    if (l1 == 0 || l2 == 0 || radius <= 0 || std::fabs(cross) < 1e-9 * l1 * l2) {
        lineTo(p1);
        return;
    }
    const double cosA = (v1x * v2x + v1y * v2y) / (l1 * l2);
    const double half = std::acos(std::clamp(cosA, -1.0, 1.0)) / 2;  // half the corner angle
    const double dist = radius / std::tan(half);                     // corner to tangent points
    const Point t1{Float(p1.x + v1x / l1 * dist), Float(p1.y + v1y / l1 * dist)};
    const Point t2{Float(p1.x + v2x / l2 * dist), Float(p1.y + v2y / l2 * dist)};
    // The centre lies on the bisector, radius / sin(half) from the corner.
    const double bx = v1x / l1 + v2x / l2, by = v1y / l1 + v2y / l2;
    const double bl = std::hypot(bx, by);
    const double cd = radius / std::sin(half);
    const Point centre{Float(p1.x + bx / bl * cd), Float(p1.y + by / bl * cd)};
    const double a0 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    const double a1 = std::atan2(t2.y - centre.y, t2.x - centre.x);
    // The arc is the short way round between the tangent points (under half a turn).
    double sweep = a1 - a0;
    while (sweep > std::numbers::pi)
        sweep -= 2 * std::numbers::pi;
    while (sweep < -std::numbers::pi)
        sweep += 2 * std::numbers::pi;
    addArc(centre, radius, Float(a0), Float(a0 + sweep), sweep < 0);
}

void Path::addRoundedRect(const Rect& rect, Float cw, Float ch)
{
    const Rect r = rect.standardized();
    cw = std::clamp(cw, Float(0), r.width() / 2);
    ch = std::clamp(ch, Float(0), r.height() / 2);
    if (cw == 0 || ch == 0) {
        addRect(r);
        return;
    }
    const double k = 0.5522847498307936;
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    auto P = [](double x, double y) { return Point{Float(x), Float(y)}; };
    moveTo(P(x0 + cw, y0));
    lineTo(P(x1 - cw, y0));
    curveTo(P(x1 - cw + k * cw, y0), P(x1, y0 + ch - k * ch), P(x1, y0 + ch));
    lineTo(P(x1, y1 - ch));
    curveTo(P(x1, y1 - ch + k * ch), P(x1 - cw + k * cw, y1), P(x1 - cw, y1));
    lineTo(P(x0 + cw, y1));
    curveTo(P(x0 + cw - k * cw, y1), P(x0, y1 - ch + k * ch), P(x0, y1 - ch));
    lineTo(P(x0, y0 + ch));
    curveTo(P(x0, y0 + ch - k * ch), P(x0 + cw - k * cw, y0), P(x0 + cw, y0));
    closeSubpath();
}

void Path::addPath(const Path& other, const AffineTransform& t)
{
    for (const Element& e : other.elements_) {
        switch (e.op) {
        case Op::Move: moveTo(t.apply(e.p[0])); break;
        case Op::Line: lineTo(t.apply(e.p[0])); break;
        case Op::Curve: curveTo(t.apply(e.p[0]), t.apply(e.p[1]), t.apply(e.p[2])); break;
        case Op::Close: closeSubpath(); break;
        }
    }
}

Path Path::transformed(const AffineTransform& t) const
{
    Path p;
    p.addPath(*this, t);
    return p;
}

Rect Path::boundingBox() const
{
    Rect box = Rect::null();
    for (const Element& e : elements_) {
        const int n = e.op == Op::Curve ? 3 : (e.op == Op::Close ? 0 : 1);
        for (int i = 0; i < n; ++i)
            box = box.unionWith(Rect(e.p[i], Size{0, 0}));
    }
    return box;
}

bool Path::contains(Point pt, bool evenOdd) const
{
    // Flatten into line segments and count crossings (winding for non-zero).
    int winding = 0;
    Point start{}, cur{};
    auto edge = [&](Point a, Point b) {
        if ((a.y <= pt.y) != (b.y <= pt.y)) {
            const double x = a.x + (double(pt.y) - a.y) * (b.x - a.x) / (double(b.y) - a.y);
            if (x > pt.x)
                winding += b.y > a.y ? 1 : -1;
        }
    };
    bool open = false;
    for (const Element& e : elements_) {
        switch (e.op) {
        case Op::Move:
            if (open)
                edge(cur, start);
            start = cur = e.p[0];
            open = true;
            break;
        case Op::Line:
            edge(cur, e.p[0]);
            cur = e.p[0];
            break;
        case Op::Curve: {
            const Point p0 = cur;
            Point prev = p0;
            for (int i = 1; i <= 16; ++i) {
                const double t = i / 16.0, u = 1 - t;
                const Point q{Float(u * u * u * p0.x + 3 * u * u * t * e.p[0].x + 3 * u * t * t * e.p[1].x +
                                    t * t * t * e.p[2].x),
                              Float(u * u * u * p0.y + 3 * u * u * t * e.p[0].y + 3 * u * t * t * e.p[1].y +
                                    t * t * t * e.p[2].y)};
                edge(prev, q);
                prev = q;
            }
            cur = e.p[2];
            break;
        }
        case Op::Close:
            edge(cur, start);
            cur = start;
            open = false;
            break;
        }
    }
    if (open)
        edge(cur, start);
    return evenOdd ? (winding % 2 != 0) : winding != 0;
}

Path Path::rect(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const Rect& r)
{
    Path p;
    p.addEllipseInRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, Float radius)
{
    Path p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

}  // namespace gfx
