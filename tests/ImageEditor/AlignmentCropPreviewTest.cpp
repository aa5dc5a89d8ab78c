#include "ImageEditorViewController/Editor/AlignmentCropPreview.h"

#include "support/ReferenceImage.h"

#include "graphics/GraphicsTestUtil.h"
#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

using gfx::Rect;

// The bands shade all around the rectangle but its outline (one point below
// it, two points right of it: the line and its shadow).
TEST(AlignmentCropPreview, PlacesTheFourBandsAroundTheRectangle)
{
    AlignmentCropPreview preview(Rect(0, 0, 320, 480));
    preview.setCrop_rect(Rect(40, 100, 240, 200));
    const auto& bands = preview.m_shading_views();
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0]->frame(), Rect(0, 0, 320, 100)) << "top";
    EXPECT_EQ(bands[1]->frame(), Rect(0, 301, 320, 180)) << "bottom";
    EXPECT_EQ(bands[2]->frame(), Rect(0, 100, 40, 201)) << "left";
    EXPECT_EQ(bands[3]->frame(), Rect(282, 100, 40, 201)) << "right";
    for (const auto& band : bands) {
        EXPECT_EQ(band->superview(), &preview);
        EXPECT_EQ(band->backgroundColor(), gfx::Color::gray(0.5f));
        EXPECT_FLOAT_EQ(band->alpha(), 0.5f);
    }
    EXPECT_FALSE(preview.isOpaque());
}

TEST(AlignmentCropPreview, StoresTheRectangleInWholeNumbers)
{
    AlignmentCropPreview preview(Rect(0, 0, 320, 480));
    preview.setCrop_rect(Rect(40.4f, 99.6f, 240.6f, 200.2f));
    EXPECT_EQ(preview.crop_rect(), Rect(40, 100, 241, 200));
    EXPECT_EQ(preview.m_shading_views()[3]->frame(), Rect(283, 100, 40, 201));
}

TEST(AlignmentCropPreview, DrawsTheOutlineAndThirdsWithAShadow)
{
    ui::HeadlessDriver driver;
    auto photo = std::make_shared<ui::View>(Rect(0, 0, 160, 120));
    photo->setBackgroundColor(gfx::Color::rgba(0.2f, 0.6f, 0.8f, 1));
    driver.window().addSubview(photo);
    auto preview = std::make_shared<AlignmentCropPreview>(Rect(0, 0, 160, 120));
    driver.window().addSubview(preview);
    preview->setCrop_rect(Rect(20.4f, 15.6f, 120, 90));
    const auto shot = driver.render()->cropped(Rect(0, 0, 160, 120));
    ASSERT_TRUE(shot);
    testing_support::expectMatchesReferenceImage(*shot, "ImageEditor/alignment_crop_preview.png");

    // By hand, so that the reference is known to be right: the grid line at
    // x = 20 + 120 / 3 = 60 lies on a pixel edge and, not antialiased, fills
    // the whole column left of it in white; its black copy the next column;
    // the photo shows inside the cells.
    using gfx_test::pixelAt;
    EXPECT_EQ(pixelAt(*shot->bitmap(), 59, 50), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(*shot->bitmap(), 60, 50), 0xFF000000u);
    EXPECT_EQ(pixelAt(*shot->bitmap(), 61, 50), 0xFF3399CCu);
    EXPECT_EQ(pixelAt(*shot->bitmap(), 40, 30), 0xFF3399CCu);
}
