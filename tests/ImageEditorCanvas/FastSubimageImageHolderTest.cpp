#include "CanvasTestUtil.h"

#include "ImageEditorViewController/Canvas/FastSubimageImageHolder.h"

#include <gtest/gtest.h>

using canvas_test::noiseImage;
using canvas_test::pixelAt;

namespace {
const gfx::Size kTile{128, 128};
}

TEST(FastSubimageImageHolder, CutsTilesRowByRowWithSmallerLastOnes)
{
    FastSubimageImageHolder holder(kTile);
    const auto image = noiseImage(300, 200);
    holder.setImage(image);
    EXPECT_EQ(holder.image(), image);
    EXPECT_EQ(holder.imageSize(), (gfx::Size{300, 200}));
    const auto& tiles = holder.tiles();
    ASSERT_EQ(tiles.size(), 2u);
    for (const auto& row : tiles)
        ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(tiles[0][0]->pixelWidth(), 128);
    EXPECT_EQ(tiles[0][2]->pixelWidth(), 44);
    EXPECT_EQ(tiles[0][2]->pixelHeight(), 128);
    EXPECT_EQ(tiles[1][0]->pixelHeight(), 72);
    EXPECT_EQ(tiles[1][2]->pixelWidth(), 44);
    // Each tile is the picture's part at its place.
    EXPECT_EQ(pixelAt(*tiles[1][2], 0, 0), pixelAt(*image, 256, 128));
    EXPECT_EQ(pixelAt(*tiles[1][2], 43, 71), pixelAt(*image, 299, 199));

    holder.setImage(nullptr);
    EXPECT_TRUE(holder.tiles().empty());
}

// The part of the rectangle inside the tile that holds its centre, cut
// from that tile alone.
TEST(FastSubimageImageHolder, CutsASubimageFromTheTileHoldingTheCentre)
{
    FastSubimageImageHolder holder(kTile);
    const auto image = noiseImage(300, 200);
    holder.setImage(image);

    const auto part = holder.create_subimage_in_rect(gfx::Rect(120, 10, 20, 20));  // centre (130, 20): row 0, column 1
    ASSERT_TRUE(part);
    EXPECT_EQ(part->pixelWidth(), 12);
    EXPECT_EQ(part->pixelHeight(), 20);
    EXPECT_EQ(pixelAt(*part, 0, 0), pixelAt(*image, 128, 10));
    EXPECT_EQ(pixelAt(*part, 11, 19), pixelAt(*image, 139, 29));

    const auto inside = holder.create_subimage_in_rect(gfx::Rect(260, 130, 10, 10));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->pixelWidth(), 10);
    EXPECT_EQ(pixelAt(*inside, 0, 0), pixelAt(*image, 260, 130));

    EXPECT_FALSE(holder.create_subimage_in_rect(gfx::Rect(295, 195, 20, 20))) << "centre outside the picture";
}
