#include "GraphicsTestUtil.h"

#include "graphics/Image.h"
#include "graphics/ImageContext.h"
#include "graphics/Orientation.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace gfx;
using gfx_test::allPixels;
using gfx_test::argbBitmap;

namespace {

// Stored 2 x 3 bitmap:   a b
//                        c d
//                        e f
// (named in a namespace of their own, which only this file's functions open)
namespace stored_pixels {
constexpr uint32_t a = 0xFF0000A0, b = 0xFF0000B0, c = 0xFF0000C0, d = 0xFF0000D0, e = 0xFF0000E0, f = 0xFF0000F0;
}

BitmapRef fixture()
{
    using namespace stored_pixels;
    return argbBitmap(2, 3, {a, b, c, d, e, f});
}

struct OrientationCase {
    Orientation orientation;
    int exif;
    int width, height;
    std::vector<uint32_t> upright;
};

const std::vector<OrientationCase>& cases()
{
    using namespace stored_pixels;
    static const std::vector<OrientationCase> table = {
        {Orientation::Up, 1, 2, 3, {a, b, c, d, e, f}},
        {Orientation::UpMirrored, 2, 2, 3, {b, a, d, c, f, e}},
        {Orientation::Down, 3, 2, 3, {f, e, d, c, b, a}},
        {Orientation::DownMirrored, 4, 2, 3, {e, f, c, d, a, b}},
        {Orientation::LeftMirrored, 5, 3, 2, {a, c, e, b, d, f}},
        {Orientation::Right, 6, 3, 2, {e, c, a, f, d, b}},
        {Orientation::RightMirrored, 7, 3, 2, {f, d, b, e, c, a}},
        {Orientation::Left, 8, 3, 2, {b, d, f, a, c, e}},
    };
    return table;
}

}  // namespace

TEST(Orientation, ExifNumberingMapsBothWays)
{
    for (const OrientationCase& k : cases()) {
        EXPECT_EQ(orientationFromExif(k.exif), k.orientation) << k.exif;
        EXPECT_EQ(exifFromOrientation(k.orientation), k.exif);
    }
    EXPECT_FALSE(orientationFromExif(0).has_value());
    EXPECT_FALSE(orientationFromExif(9).has_value());
}

TEST(Orientation, UprightPixelsOfEachOrientation)
{
    for (const OrientationCase& k : cases()) {
        SCOPED_TRACE(k.exif);
        BitmapRef up = applyOrientation(fixture(), k.orientation);
        ASSERT_TRUE(up);
        EXPECT_EQ(up->width(), k.width);
        EXPECT_EQ(up->height(), k.height);
        EXPECT_EQ(allPixels(*up), k.upright);
    }
}

// Drawing an oriented image into an image context shows the same upright
// pixels (and its point size has the turned width and height).
TEST(Orientation, DrawInRectShowsUprightPixels)
{
    for (const OrientationCase& k : cases()) {
        SCOPED_TRACE(k.exif);
        ImageRef image = Image::make(fixture(), 1, k.orientation);
        EXPECT_EQ(image->size(), (Size{Float(k.width), Float(k.height)}));
        ASSERT_TRUE(beginImageContext(image->size(), false, 1));
        image->drawInRect(Rect(Point{0, 0}, image->size()));
        ImageRef drawn = imageFromCurrentImageContext();
        endImageContext();
        ASSERT_TRUE(drawn);
        EXPECT_EQ(allPixels(*drawn->bitmap()), k.upright);
        EXPECT_EQ(allPixels(*image->uprightBitmap()), k.upright);
    }
}

// The editor's fit-and-upright redraw works on the drawing context alone: an
// image context, a scale with a flip, then the orientation's transform and a
// plain bitmap draw. With the four unmirrored orientations this must give
// the upright pixels; it pins the context's transform order and the
// bitmap-draw direction.
TEST(Orientation, ContextTransformsReproduceTheUprightRedraw)
{
    const Float W = 2, H = 3, pi = std::numbers::pi_v<Float>;
    struct Redraw {
        Orientation o;
        AffineTransform t;
        bool swap;
    };
    const Redraw redraws[] = {
        {Orientation::Up, AffineTransform::identity(), false},
        {Orientation::Down, AffineTransform::makeTranslation(W, H).rotatedBy(pi), false},
        {Orientation::Left, AffineTransform::makeTranslation(0, W).rotatedBy(3 * pi / 2), true},
        {Orientation::Right, AffineTransform::makeTranslation(H, 0).rotatedBy(pi / 2), true},
    };
    for (const Redraw& r : redraws) {
        SCOPED_TRACE(int(r.o));
        const Size out = r.swap ? Size{H, W} : Size{W, H};
        ASSERT_TRUE(beginImageContext(out, false, 1));
        BitmapContext* ctx = currentContext();
        if (r.swap) {
            ctx->scaleCTM(-1, 1);
            ctx->translateCTM(-H, 0);
        } else {
            ctx->scaleCTM(1, -1);
            ctx->translateCTM(0, -H);
        }
        ctx->concatCTM(r.t);
        ctx->drawImage(Rect(0, 0, W, H), *fixture());
        ImageRef drawn = imageFromCurrentImageContext();
        endImageContext();
        ASSERT_TRUE(drawn);
        EXPECT_EQ(allPixels(*drawn->bitmap()), allPixels(*applyOrientation(fixture(), r.o)));
    }
}
