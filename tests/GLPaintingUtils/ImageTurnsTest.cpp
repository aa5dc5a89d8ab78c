#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "GLPaintingViewController/Utils/UIImage+VTImage.h"

#include "support/LogCapture.h"

#include "graphics/ImageContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A w x h picture whose every pixel differs: opaque, red = column, green =
// row, blue = a serial number, so a pixel's colour says where it came from.
gfx::ImageRef numberedPicture(int w, int h)
{
    std::vector<uint8_t> bytes;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            bytes.insert(bytes.end(), {255, uint8_t(10 + i), uint8_t(20 + j), uint8_t(100 + j * w + i)});
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, bytes).value());
}

uint32_t pixelAt(const gfx::Image& image, int x, int y)
{
    const uint8_t* p = image.bitmap()->row(y) + size_t(x) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct Turn {
    int o;
    const char* meaning;
    bool swapsSides;
    // Where the source pixel (i, j) of a w x h picture lands.
    int (*column)(int i, int j, int w, int h);
    int (*row)(int i, int j, int w, int h);
};

const Turn kTurns[] = {
    {1, "half turn", false, [](int i, int, int w, int) { return w - 1 - i; },
     [](int, int j, int, int h) { return h - 1 - j; }},
    {2, "quarter turn counter-clockwise", true, [](int, int j, int, int) { return j; },
     [](int i, int, int w, int) { return w - 1 - i; }},
    {3, "quarter turn clockwise", true, [](int, int j, int, int h) { return h - 1 - j; },
     [](int i, int, int, int) { return i; }},
    {4, "mirror left to right", false, [](int i, int, int w, int) { return w - 1 - i; },
     [](int, int j, int, int) { return j; }},
    {5, "mirror top to bottom", false, [](int i, int, int, int) { return i; },
     [](int, int j, int, int h) { return h - 1 - j; }},
    {6, "mirror across the anti-diagonal", true, [](int, int j, int, int h) { return h - 1 - j; },
     [](int i, int, int w, int) { return w - 1 - i; }},
    {7, "mirror across the main diagonal", true, [](int, int j, int, int) { return j; },
     [](int i, int, int, int) { return i; }},
};

}  // namespace

TEST(ImageTurns, EveryOrientationPlacesEveryPixelAsItsTableSays)
{
    const int w = 3, h = 2;
    const gfx::ImageRef picture = numberedPicture(w, h);
    for (const Turn& turn : kTurns) {
        SCOPED_TRACE(turn.meaning);
        const gfx::ImageRef turned = UIImageVTImage::rotate(picture, turn.o);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->pixelWidth(), turn.swapsSides ? h : w);
        EXPECT_EQ(turned->pixelHeight(), turn.swapsSides ? w : h);
        EXPECT_EQ(turned->scale(), 1);
        EXPECT_EQ(turned->orientation(), gfx::Orientation::Up);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                EXPECT_EQ(pixelAt(*turned, turn.column(i, j, w, h), turn.row(i, j, w, h)), pixelAt(*picture, i, j))
                    << "source pixel " << i << ", " << j;
    }
}

TEST(ImageTurns, TurnsThatUndoEachOtherGiveTheSamePixelsBack)
{
    const gfx::ImageRef picture = numberedPicture(3, 2);
    const gfx::ImageRef mirroredTwice = UIImageVTImage::rotate(UIImageVTImage::rotate(picture, 5), 5);
    ASSERT_TRUE(mirroredTwice);
    EXPECT_TRUE(mirroredTwice->bitmap()->samePixels(*picture->bitmap()));
    const gfx::ImageRef leftThenRight = UIImageVTImage::rotate(UIImageVTImage::rotate(picture, 2), 3);
    ASSERT_TRUE(leftThenRight);
    EXPECT_TRUE(leftThenRight->bitmap()->samePixels(*picture->bitmap()));
}

TEST(ImageTurns, QuarterTurnsAreTheTurnsOfTheirOrientation)
{
    const gfx::ImageRef picture = numberedPicture(3, 2);
    EXPECT_EQ(UIImageVTImage::rotateBy90(picture, 0), picture) << "no turn answers the image itself";
    const int orientationOf[] = {0, 2, 1, 3};
    for (int quarters = 1; quarters <= 3; ++quarters) {
        SCOPED_TRACE(quarters);
        const gfx::ImageRef turned = UIImageVTImage::rotateBy90(picture, quarters);
        ASSERT_TRUE(turned);
        EXPECT_TRUE(turned->bitmap()->samePixels(*UIImageVTImage::rotate(picture, orientationOf[quarters])->bitmap()));
    }
}

TEST(ImageTurns, RequestsOutsideTheTablesOrWithoutAPictureAnswerNullAndSaySo)
{
    const gfx::ImageRef picture = numberedPicture(3, 2);
    testing_support::LogCapture log;
    EXPECT_FALSE(UIImageVTImage::rotate(picture, 0)) << "upright is not a turn";
    EXPECT_FALSE(UIImageVTImage::rotate(picture, 8));
    EXPECT_FALSE(UIImageVTImage::rotate(picture, -1));
    EXPECT_FALSE(UIImageVTImage::rotateBy90(picture, 4));
    EXPECT_FALSE(UIImageVTImage::rotateBy90(picture, -1));
    EXPECT_FALSE(UIImageVTImage::rotate(nullptr, 1));
    EXPECT_FALSE(UIImageVTImage::rotateBy90(nullptr, 1));
    EXPECT_EQ(log.count("image not turned"), 7u) << log.text();
}

TEST(ImageScaling, TheSizeIsExactAndThePictureStretchedNotTurned)
{
    // A 400 x 300 picture, white with a red marker in its top-left corner.
    ASSERT_TRUE(gfx::beginImageContext(gfx::Size{400, 300}, true, 1));
    gfx::BitmapContext* context = gfx::currentContext();
    context->setFillColor(gfx::Color::white());
    context->fillRect(gfx::Rect(0, 0, 400, 300));
    context->setFillColor(gfx::Color::rgba(1, 0, 0, 1));
    context->fillRect(gfx::Rect(0, 0, 100, 75));
    const gfx::ImageRef picture = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();

    const gfx::ImageRef scaled = ServiceUtils::imageScaled(picture, 300, 400);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->pixelWidth(), 300);
    EXPECT_EQ(scaled->pixelHeight(), 400);
    EXPECT_EQ(scaled->scale(), 1);
    // The marker, a quarter of each side, stays top-left and is stretched
    // with the picture: 75 x 100 now.
    EXPECT_EQ(pixelAt(*scaled, 30, 40), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*scaled, 70, 95), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*scaled, 80, 40), 0xFFFFFFFFu) << "right of the stretched marker";
    EXPECT_EQ(pixelAt(*scaled, 30, 105), 0xFFFFFFFFu) << "below the stretched marker";
    EXPECT_EQ(pixelAt(*scaled, 299, 399), 0xFFFFFFFFu);

    EXPECT_EQ(ServiceUtils::imageScaled480x320(picture)->size(), (gfx::Size{480, 320}));
    EXPECT_EQ(ServiceUtils::imageScaled320x480(picture)->size(), (gfx::Size{320, 480}));
}

TEST(ImageScaling, NoPictureOrNoAreaAnswersNull)
{
    const gfx::ImageRef picture = numberedPicture(3, 2);
    testing_support::LogCapture log;
    EXPECT_FALSE(ServiceUtils::imageScaled(nullptr, 10, 10));
    EXPECT_FALSE(ServiceUtils::imageScaled(picture, 0, 10));
    EXPECT_FALSE(ServiceUtils::imageScaled(picture, 10, 0));
    EXPECT_FALSE(ServiceUtils::imageScaled(picture, -5, 10));
    EXPECT_FALSE(ServiceUtils::imageScaled(picture, std::nanf(""), 10));
    EXPECT_EQ(log.count("image not scaled"), 5u) << log.text();
    EXPECT_EQ(gfx::currentContext(), nullptr) << "no image context left open";
}
