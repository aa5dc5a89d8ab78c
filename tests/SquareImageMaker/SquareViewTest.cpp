#include "SquareImageMaker/SquareView.h"

#include "support/ReferenceImage.h"

#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t pixel(const std::vector<uint8_t>& argb, int width, int x, int y)
{
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(argb[i]) << 24 | uint32_t(argb[i + 1]) << 16 | uint32_t(argb[i + 2]) << 8 | argb[i + 3];
}

}  // namespace

TEST(SquareOverlay, VeilsAroundAClearWindowWithAWhiteOutline)
{
    ui::HeadlessDriver driver;
    const int width = 120, height = 90;
    auto photo = std::make_shared<ui::View>(ui::Rect(0, 0, width, height));
    photo->setBackgroundColor(ui::Color::rgba(0.2f, 0.6f, 0.8f, 1));
    driver.window().addSubview(photo);
    auto overlay = std::make_shared<SquareView>(ui::Rect(0, 0, width, height), ui::Rect(10, 10, 50, 50));
    EXPECT_FALSE(overlay->isUserInteractionEnabled());
    driver.window().addSubview(overlay);
    // Moving the window redraws it there.
    driver.render();
    overlay->setSquareRect(ui::Rect(40, 20, 50, 50));
    gfx::ImageRef shot = driver.render()->cropped(ui::Rect(0, 0, width, height));
    ASSERT_TRUE(shot);
    const std::vector<uint8_t> got = shot->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);

    testing_support::expectMatchesReferenceImage(*shot, "SquareImageMaker/square_overlay.png");

    // By hand, so the reference is known to be right: 40 % black over the
    // photo outside, the photo itself inside, white on the outline.
    const uint32_t photoColour = 0xFF3399CCu;
    const uint32_t veiled = 0xFF1F5C7Au;
    EXPECT_EQ(pixel(got, width, 5, 5), veiled);
    EXPECT_EQ(pixel(got, width, 20, 40), veiled) << "where the window was before it moved";
    EXPECT_EQ(pixel(got, width, 65, 45), photoColour);
    // The 1-point line lies across the edge: half over the veil, half over the window.
    EXPECT_EQ(pixel(got, width, 39, 45), 0xFF8FAEBDu) << "half white over the veil";
    EXPECT_EQ(pixel(got, width, 40, 45), 0xFF99CCE6u) << "half white over the photo";
}
