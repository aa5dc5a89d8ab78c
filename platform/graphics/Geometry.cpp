#include "graphics/Geometry.h"

#include <algorithm>

namespace gfx {

namespace {
constexpr Float kInf = std::numeric_limits<Float>::infinity();
}

Rect Rect::null() { return Rect(kInf, kInf, 0, 0); }

// The platform's infinite rectangle: the largest finite extent centred on 0.
Rect Rect::infinite()
{
    const Float big = std::numeric_limits<Float>::max() / 2;
    return Rect(-big, -big, std::numeric_limits<Float>::max(), std::numeric_limits<Float>::max());
}

bool Rect::isNull() const { return std::isinf(origin.x) && origin.x > 0 && std::isinf(origin.y) && origin.y > 0; }
bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }
bool Rect::isInfinite() const { return *this == infinite(); }

Float Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
Float Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
Float Rect::midX() const { return minX() + width() / 2; }
Float Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
Float Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
Float Rect::midY() const { return minY() + height() / 2; }

Rect Rect::standardized() const
{
    if (isNull())
        return *this;
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::insetBy(Float dx, Float dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0)
        return null();
    return r;
}

Rect Rect::offsetBy(Float dx, Float dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect Rect::intersection(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    const Float x0 = std::max(minX(), other.minX());
    const Float y0 = std::max(minY(), other.minY());
    const Float x1 = std::min(maxX(), other.maxX());
    const Float y1 = std::min(maxY(), other.maxY());
    if (x1 < x0 || y1 < y0)
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& other) const
{
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    const Float x0 = std::min(minX(), other.minX());
    const Float y0 = std::min(minY(), other.minY());
    const Float x1 = std::max(maxX(), other.maxX());
    const Float y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::integral() const
{
    if (isNull())
        return *this;
    const Float x0 = std::floor(minX());
    const Float y0 = std::floor(minY());
    const Float x1 = std::ceil(maxX());
    const Float y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::contains(Point p) const
{
    if (isNull())
        return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const
{
    const Rect r = intersection(other);
    if (r.isNull())
        return false;
    // Rectangles that only share an edge do not intersect; a degenerate
    // (zero-sized) rectangle intersects whatever contains it.
    const bool degenerate = width() == 0 || height() == 0 || other.width() == 0 || other.height() == 0;
    return degenerate || (r.width() > 0 && r.height() > 0);
}

AffineTransform AffineTransform::makeRotation(Float angle)
{
    const Float s = std::sin(angle);
    const Float c = std::cos(angle);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::translatedBy(Float x, Float y) const { return makeTranslation(x, y).concat(*this); }
AffineTransform AffineTransform::scaledBy(Float sx, Float sy) const { return makeScale(sx, sy).concat(*this); }
AffineTransform AffineTransform::rotatedBy(Float angle) const { return makeRotation(angle).concat(*this); }

AffineTransform AffineTransform::concat(const AffineTransform& o) const
{
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

bool AffineTransform::isInvertible() const
{
    const Float det = a * d - b * c;
    return det != 0 && std::isfinite(det);
}

AffineTransform AffineTransform::inverted() const
{
    const double det = double(a) * d - double(b) * c;
    if (det == 0 || !std::isfinite(det))
        return *this;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {Float(ia), Float(ib), Float(ic), Float(id), Float(-(tx * ia + ty * ic)), Float(-(tx * ib + ty * id))};
}

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

Size AffineTransform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

Rect AffineTransform::apply(const Rect& r) const
{
    if (r.isNull())
        return r;
    const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    Float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace gfx
