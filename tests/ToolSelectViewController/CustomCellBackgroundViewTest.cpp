#include "ImageEditorViewController/ToolSelectViewController/CustomCellBackgroundView.h"

#include "support/ReferenceImage.h"

#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

// Each place in the group has its own outline: rounded top corners, none,
// rounded bottom corners, all four; an unknown place draws nothing.
TEST(CustomCellBackgroundView, DrawsTheOutlineOfItsPlace)
{
    struct Case {
        int32_t position;
        const char* reference;
    } cases[] = {
        {CustomCellPositionTop, "ToolSelectViewController/cell_background_top.png"},
        {CustomCellPositionMiddle, "ToolSelectViewController/cell_background_middle.png"},
        {CustomCellPositionBottom, "ToolSelectViewController/cell_background_bottom.png"},
        {CustomCellPositionSingle, "ToolSelectViewController/cell_background_single.png"},
    };
    const gfx::Rect frame(0, 0, 160, 44);
    for (const Case& c : cases) {
        ui::HeadlessDriver driver;
        auto backdrop = std::make_shared<ui::View>(frame);
        backdrop->setBackgroundColor(gfx::Color::rgba(0.1f, 0.2f, 0.4f, 1));
        driver.window().addSubview(backdrop);
        auto background = std::make_shared<CustomCellBackgroundView>(frame);
        background->setFillColor(gfx::Color::rgba(1, 1, 1, 0.25f));
        background->setBorderColor(gfx::Color::white());
        background->setPosition(c.position);
        driver.window().addSubview(background);
        const auto shot = driver.render()->cropped(frame);
        ASSERT_TRUE(shot);
        testing_support::expectMatchesReferenceImage(*shot, c.reference);
    }
}

TEST(CustomCellBackgroundView, AnUnknownPlaceDrawsNothing)
{
    ui::HeadlessDriver driver;
    const gfx::Rect frame(0, 0, 160, 44);
    auto backdrop = std::make_shared<ui::View>(frame);
    backdrop->setBackgroundColor(gfx::Color::rgba(0.1f, 0.2f, 0.4f, 1));
    driver.window().addSubview(backdrop);
    const auto before = driver.render()->cropped(frame)->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    auto background = std::make_shared<CustomCellBackgroundView>(frame);
    background->setPosition(4);
    driver.window().addSubview(background);
    EXPECT_EQ(driver.render()->cropped(frame)->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst), before);
}
