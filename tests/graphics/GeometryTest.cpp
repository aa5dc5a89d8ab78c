#include "graphics/Geometry.h"
#include "graphics/Path.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace gfx;

TEST(Geometry, RectHelpers)
{
    const Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.minX(), 10);
    EXPECT_EQ(r.midX(), 25);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.midY(), 40);
    EXPECT_EQ(r.maxY(), 60);
    // Negative sizes are standardized by every helper.
    const Rect flipped(40, 60, -30, -40);
    EXPECT_EQ(flipped.standardized(), r);
    EXPECT_EQ(flipped.minX(), 10);
    EXPECT_EQ(flipped.intersection(r), r);

    EXPECT_EQ(r.insetBy(5, 10), Rect(15, 30, 20, 20));
    EXPECT_EQ(r.insetBy(-5, -5), Rect(5, 15, 40, 50));
    EXPECT_TRUE(r.insetBy(20, 0).isNull());
    EXPECT_EQ(r.offsetBy(-10, 5), Rect(0, 25, 30, 40));

    EXPECT_EQ(r.intersection(Rect(30, 50, 100, 100)), Rect(30, 50, 10, 10));
    EXPECT_TRUE(r.intersection(Rect(100, 100, 1, 1)).isNull());
    EXPECT_TRUE(r.intersection(Rect(100, 100, 1, 1)).isEmpty());
    // Rectangles sharing an edge meet in an empty rectangle and do not intersect.
    EXPECT_EQ(r.intersection(Rect(40, 20, 10, 10)), Rect(40, 20, 0, 10));
    EXPECT_FALSE(r.intersects(Rect(40, 20, 10, 10)));
    EXPECT_TRUE(r.intersects(Rect(39, 20, 10, 10)));

    EXPECT_EQ(r.unionWith(Rect(0, 0, 1, 1)), Rect(0, 0, 40, 60));
    EXPECT_EQ(r.unionWith(Rect::null()), r);
    EXPECT_EQ(Rect(0.5f, 1.25f, 2.0f, 2.5f).integral(), Rect(0, 1, 3, 3));

    EXPECT_TRUE(r.contains(Point{10, 20}));
    EXPECT_FALSE(r.contains(Point{40, 30}));  // max edges are outside
    EXPECT_TRUE(r.contains(Rect(10, 20, 30, 40)));
    EXPECT_FALSE(r.contains(Rect(10, 20, 31, 40)));
    EXPECT_TRUE(Rect(1, 1, 0, 5).isEmpty());
    EXPECT_FALSE(r.isEmpty());
}

TEST(Geometry, AffineTransformOrder)
{
    // translatedBy prepends: the point moves first, then the earlier scale applies.
    const AffineTransform t = AffineTransform::makeScale(2, 3).translatedBy(1, 1);
    EXPECT_EQ(t.apply(Point{0, 0}), (Point{2, 3}));
    // concat applies the receiver first.
    const AffineTransform u = AffineTransform::makeScale(2, 3).concat(AffineTransform::makeTranslation(1, 1));
    EXPECT_EQ(u.apply(Point{0, 0}), (Point{1, 1}));
    EXPECT_EQ(u.apply(Point{1, 1}), (Point{3, 4}));

    const AffineTransform rot = AffineTransform::makeRotation(std::numbers::pi_v<Float> / 2);
    const Point p = rot.apply(Point{1, 0});  // counter-clockwise in a y-up space
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);

    const AffineTransform m = AffineTransform::makeTranslation(5, -2).rotatedBy(0.3f).scaledBy(2, 0.5f);
    const Point q = m.inverted().apply(m.apply(Point{3, 7}));
    EXPECT_NEAR(q.x, 3, 1e-4);
    EXPECT_NEAR(q.y, 7, 1e-4);
    EXPECT_NEAR(m.concat(m.inverted()).apply(Point{1, 1}).x, 1, 1e-5);
    // A singular transform is returned unchanged by inverted().
    const AffineTransform flat = AffineTransform::makeScale(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_EQ(flat.inverted(), flat);

    // A rectangle maps to the bounding box of its corners.
    const Rect box = AffineTransform::makeRotation(std::numbers::pi_v<Float> / 4).apply(Rect(0, 0, 2, 2));
    EXPECT_NEAR(box.width(), 2 * std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(box.minX(), -std::sqrt(2.0f), 1e-5);
    EXPECT_EQ(AffineTransform::makeScale(2, -1).apply(Size{3, 4}), (Size{6, -4}));
}

TEST(Geometry, PathShapesAndContainment)
{
    const Path ellipse = Path::ellipse(Rect(0, 0, 10, 20));
    EXPECT_EQ(ellipse.boundingBox(), Rect(0, 0, 10, 20));
    EXPECT_TRUE(ellipse.contains(Point{5, 10}));
    EXPECT_FALSE(ellipse.contains(Point{0.5f, 0.5f}));

    const Path rounded = Path::roundedRect(Rect(0, 0, 20, 10), 4);
    EXPECT_TRUE(rounded.contains(Point{10, 0.5f}));
    EXPECT_FALSE(rounded.contains(Point{0.3f, 0.3f}));

    // A counter-clockwise half circle from angle 0 to pi ends on the left.
    Path arc;
    arc.addArc({0, 0}, 10, 0, std::numbers::pi_v<Float>, false);
    EXPECT_NEAR(arc.currentPoint().x, -10, 1e-4);
    EXPECT_GT(arc.boundingBox().maxY(), 9);  // passes over the top (y up)
    Path cw;
    cw.addArc({0, 0}, 10, 0, std::numbers::pi_v<Float>, true);
    EXPECT_LT(cw.boundingBox().minY(), -9);  // clockwise passes below

    // Rounding a right-angle corner: tangent points at radius distance.
    Path corner;
    corner.moveTo({0, 0});
    corner.addArcToPoint({10, 0}, {10, 10}, 3);
    EXPECT_NEAR(corner.currentPoint().x, 10, 1e-4);
    EXPECT_NEAR(corner.currentPoint().y, 3, 1e-4);
    EXPECT_EQ(corner.elements()[1].op, Path::Op::Line);
    EXPECT_NEAR(corner.elements()[1].p[0].x, 7, 1e-4);

    // Even-odd versus non-zero: a square inside a square of the same direction.
    Path nested;
    nested.addRect(Rect(0, 0, 10, 10));
    nested.addRect(Rect(3, 3, 4, 4));
    EXPECT_TRUE(nested.contains(Point{5, 5}, false));
    EXPECT_FALSE(nested.contains(Point{5, 5}, true));
}
