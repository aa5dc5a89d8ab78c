// The photo grid as the user sees it: photos of every shape fill equal tiles,
// each cropped to its own tile, as many to a row as the width holds, the
// rest wrapping below; nothing of a photo shows outside its tile.

#include "PhotoPickerTestSupport.h"

#include "facebook/picker/VTGridView.h"

#include "uikit/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

using namespace photo_picker_test;

// Wide, tall and square.
constexpr FacebookFakeService::PhotoSize kPhotoShapes[] = {{320, 120}, {120, 320}, {200, 200}};
// One colour a photo, far from each other and from the grid's white and grey.
constexpr uint32_t kPhotoColours[] = {0xd02020, 0x20a040, 0x2040d0, 0xe08010, 0x9020b0, 0x109090, 0x808010};
constexpr size_t kGridPhotoCount = std::size(kPhotoColours);  // two rows or more at any width tried

bool nearPhotoColour(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 6)
            return false;
    return true;
}

std::string rgbText(uint32_t rgb)
{
    std::ostringstream text;
    text << std::hex << rgb;
    return text.str();
}

class VTFacebookPhotoGridLayoutTest : public PhotoGridTest {
protected:
    // Photo i: the shape i mod 3, in its own colour.
    fnd::Value shapedPhoto(size_t i) const
    {
        const FacebookFakeService::PhotoSize shape = kPhotoShapes[i % std::size(kPhotoShapes)];
        return photoObject(i, FacebookFakeService::pngPath(shape.width, shape.height, kPhotoColours[i]), shape);
    }

    // The grid at `width` points: its tiles, sorted by index, in the window's coordinates.
    std::vector<std::pair<unsigned, ui::Rect>> tilesAtWidth(VTFacebookPhotoListController& grid, ui::Float width)
    {
        navigation->view()->setFrame(ui::Rect(0, 0, width, ui::Screen::mainScreen().bounds().height()));
        navigation->view()->layoutIfNeeded();
        settle();
        EXPECT_TRUE(waitFor([&] { return everyVisibleCellShowsItsPicture(grid); })) << fake->log();
        settle();
        std::vector<std::pair<unsigned, ui::Rect>> tiles;
        for (const auto& cell : grid.gridView()->visibleCells())
            tiles.emplace_back(cell->index(), cell->convertRectToView(cell->bounds(), nullptr));
        std::sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return tiles;
    }
};

TEST_F(VTFacebookPhotoGridLayoutTest, PhotosOfEveryShapeFillEqualTilesCroppedToThemAtEveryWidth)
{
    std::vector<fnd::Value> photos;
    for (size_t i = 0; i < kGridPhotoCount; ++i)
        photos.push_back(shapedPhoto(i));
    scriptAlbum(FacebookFakeService::kPhotoAlbumID, photos);
    auto grid = loadedAlbum(FacebookFakeService::kPhotoAlbumID);
    ASSERT_EQ(grid->gridView()->numberOfCells(), kGridPhotoCount);
    const ui::Float side = grid->gridView()->cellSize().width;

    for (const ui::Float width : {ui::Float(1024), ui::Float(600)}) {
        SCOPED_TRACE("a grid " + std::to_string(int(width)) + " points wide");
        const auto tiles = tilesAtWidth(*grid, width);
        const ui::Rect visible = grid->gridView()
                                     ->convertRectToView(grid->gridView()->bounds(), nullptr)
                                     .intersection(ui::Rect(0, 0, width, ui::Screen::mainScreen().bounds().height()));
        ASSERT_FALSE(tiles.empty());

        // Equal square tiles, none over another, none past the edge, a full
        // first row of as many as fit, the others below.
        const size_t perRow = size_t(width / side);
        size_t firstRow = 0;
        for (size_t k = 0; k < tiles.size(); ++k) {
            const ui::Rect& tile = tiles[k].second;
            EXPECT_NEAR(tile.width(), side, 1e-3) << tiles[k].first;
            EXPECT_NEAR(tile.height(), side, 1e-3) << tiles[k].first;
            EXPECT_GE(tile.minX(), 0) << tiles[k].first;
            EXPECT_LE(tile.maxX(), width) << tiles[k].first;
            for (size_t other = k + 1; other < tiles.size(); ++other) {
                const ui::Rect overlap = tile.intersection(tiles[other].second);
                EXPECT_TRUE(overlap.isNull() || overlap.isEmpty()) << tiles[k].first << " and " << tiles[other].first;
            }
            firstRow += tile.minY() == tiles[0].second.minY() ? 1 : 0;
        }
        EXPECT_EQ(firstRow, perRow);
        EXPECT_GT(tiles.back().second.minY(), tiles[0].second.minY()) << "the rest wraps below";

        // What shows: inside a tile its photo's colour alone, between the
        // tiles and beyond the grid no photo at all (a pixel of the tiles'
        // edges is left out: it blends).
        const gfx::ImageRef shot = screenshot("width-" + std::to_string(int(width)));
        ASSERT_TRUE(shot);
        const std::vector<uint8_t> pixels = shot->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
        const int shotWidth = shot->pixelWidth();
        const auto rgbAt = [&](int x, int y) {
            const size_t at = (size_t(y) * size_t(shotWidth) + size_t(x)) * 4;
            return uint32_t(pixels[at + 1]) << 16 | uint32_t(pixels[at + 2]) << 8 | pixels[at + 3];
        };
        int wrong = 0;
        std::string first;
        for (int y = int(visible.minY()); y < int(visible.maxY()); ++y)
            for (int x = 0; x < shotWidth; ++x) {
                const ui::Point centre{ui::Float(x) + 0.5f, ui::Float(y) + 0.5f};
                std::optional<uint32_t> expected;
                bool edge = false;
                for (const auto& [index, tile] : tiles) {
                    if (tile.insetBy(1, 1).contains(centre))
                        expected = kPhotoColours[index];
                    else if (tile.insetBy(-1, -1).contains(centre))
                        edge = true;
                }
                if (edge && !expected)
                    continue;
                const uint32_t seen = rgbAt(x, y);
                const bool right = expected ? nearPhotoColour(seen, *expected)
                                            : std::none_of(std::begin(kPhotoColours), std::end(kPhotoColours),
                                                           [&](uint32_t c) { return nearPhotoColour(seen, c); });
                if (!right && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + rgbText(seen) +
                        ", expected " + (expected ? rgbText(*expected) : std::string("no photo"));
            }
        EXPECT_EQ(wrong, 0) << "pixels out of place; the first: " << first;
    }
}

}  // namespace
