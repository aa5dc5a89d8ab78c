// A layer's background pattern: the image repeated at its own size from the
// top-left corner of the bounds, over the background colour, inside them.

#include "support/ScreenTest.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kTileRed = 0xFFFF0000, kViewBlue = 0xFF0000FF, kViewGreen = 0xFF00FF00, kRootWhite = 0xFFFFFFFF;

// 20 x 10 points: red on the left half, transparent on the right.
gfx::ImageRef halfRedTile()
{
    std::vector<uint8_t> pixels(20 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t* p = &pixels[size_t(y * 20 + x) * 4];
            p[0] = 0xFF;  // A, R, G, B premultiplied
            p[1] = 0xFF;
        }
    return gfx::Image::make(*gfx::Bitmap::create(20, 10, gfx::AlphaInfo::PremultipliedFirst, std::move(pixels)));
}

class LayerPatternTest : public testing_support::ScreenTest {};

TEST_F(LayerPatternTest, ThePatternRepeatsOverTheColourWithinTheBounds)
{
    auto root = show(std::make_shared<ui::ViewController>());
    root->view()->setBackgroundColor(ui::Color::white());
    auto view = std::make_shared<ui::View>(ui::Rect(100, 100, 50, 25));
    view->setBackgroundColor(ui::Color::rgba(0, 0, 1, 1));
    view->layer().setBackgroundPattern(halfRedTile());
    root->view()->addSubview(view);
    settle();
    struct Case {
        ui::Point at;
        uint32_t colour;
    };
    for (const auto& c : {Case{{105, 105}, kTileRed}, Case{{115, 105}, kViewBlue}, Case{{125, 115}, kTileRed},
                          Case{{135, 122}, kViewBlue}, Case{{145, 122}, kTileRed}, Case{{155, 105}, kRootWhite},
                          Case{{105, 128}, kRootWhite}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        EXPECT_EQ(driver.pixelAt(c.at), c.colour);
    }
    view->layer().setBackgroundPattern(nullptr);
    view->setBackgroundColor(ui::Color::rgba(0, 1, 0, 1));
    settle();
    EXPECT_EQ(driver.pixelAt({105, 105}), kViewGreen) << "a pattern taken away is no longer drawn";
}

}  // namespace
