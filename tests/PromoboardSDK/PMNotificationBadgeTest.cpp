#include "PromoboardSDK/views/PMNotificationBadge.h"

#include "support/ScreenTest.h"

#include "graphics/Text.h"

#include <gtest/gtest.h>

namespace {

class PMNotificationBadgeTest : public testing_support::ScreenTest {};

TEST_F(PMNotificationBadgeTest, SizeFontAndFrameFollowTheTextAndScale)
{
    const ui::Float widthOf12 = gfx::sizeWithFont("12", ui::Font::boldSystemFont(6)).width;
    struct Case {
        const char* text;
        float scale;
        ui::Size size;
        ui::Float fontSize, lineWidth;
    } cases[] = {
        {"7", 1, {25, 25}, 12, 2},
        {"12", 1, {25 + 2 + widthOf12, 25}, 10, 2},
        {"7", 2, {50, 50}, 24, 2.5},
        {"12", 2, {2 * (25 + 2 + widthOf12), 50}, 20, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.scale));
        auto badge = PMNotificationBadge::customBadgeWithString(c.text, ui::Color::white(), ui::Color::rgba(1, 0, 0),
                                                                true, ui::Color::white(), c.scale, true);
        EXPECT_FLOAT_EQ(badge->frame().size.width, c.size.width);
        EXPECT_FLOAT_EQ(badge->frame().size.height, c.size.height);
        EXPECT_EQ(badge->textFont(), ui::Font::boldSystemFont(c.fontSize));
        EXPECT_FLOAT_EQ(badge->frameLineWidth(), c.lineWidth);
    }
    auto plain = PMNotificationBadge::customBadgeWithString("7");
    EXPECT_EQ(plain->frame(), ui::Rect(0, 0, 25, 25));
    EXPECT_TRUE(plain->badgeShining());
    EXPECT_TRUE(plain->badgeFrame());
    EXPECT_FLOAT_EQ(plain->badgeCornerRoundness(), 0.4f);
}

TEST_F(PMNotificationBadgeTest, AnEmptyTextDrawsShapeShineAndFrameButNoText)
{
    auto root = show(std::make_shared<ui::ViewController>());
    root->view()->setBackgroundColor(ui::Color::rgba(0, 0, 1));
    auto empty = PMNotificationBadge::customBadgeWithString("", ui::Rect(100, 100, 25, 25));
    auto eight = PMNotificationBadge::customBadgeWithString("8", ui::Rect(200, 100, 25, 25));
    root->view()->addSubview(empty);
    root->view()->addSubview(eight);
    settle();
    auto red = [](uint32_t argb) { return (argb >> 16) & 0xFF; };
    auto blue = [](uint32_t argb) { return argb & 0xFF; };
    // A corner outside the rounded shape shows what is behind.
    EXPECT_EQ(driver.pixelAt({100.5f, 100.5f}), 0xFF0000FFu);
    // Low in the shape (below the shine's reach) the inset is red.
    const uint32_t inset = driver.pixelAt({112.5f, 120.5f});
    EXPECT_GT(red(inset), 200u);
    EXPECT_LT(blue(inset), 60u);
    // High in the shape the shine lightens it.
    EXPECT_GT(blue(driver.pixelAt({112.5f, 104.5f})), 150u);
    // The frame: white on the left edge, at mid-height.
    EXPECT_EQ(driver.pixelAt({102.5f, 112.5f}) & 0xFFFFFF, 0xFFFFFFu);
    // The centre row of the empty badge holds no text, that of "8" does (white).
    int emptyWhite = 0, eightWhite = 0;
    for (float x = 8; x < 17; x += 1) {
        emptyWhite += (driver.pixelAt({100 + x + 0.5f, 112.5f}) & 0xFFFFFF) == 0xFFFFFF;
        eightWhite += (driver.pixelAt({200 + x + 0.5f, 112.5f}) & 0xFFFFFF) > 0xE0E0E0;
    }
    EXPECT_EQ(emptyWhite, 0);
    EXPECT_GT(eightWhite, 0);
}

}  // namespace
