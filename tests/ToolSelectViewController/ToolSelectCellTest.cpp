#include "ImageEditorViewController/ToolSelectViewController/ToolSelectCell.h"

#include "support/ReferenceImage.h"

#include "graphics/GraphicsTestUtil.h"
#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

// The cell draws its text itself, bold in the text label's colour, from
// x = 25 and centred on the cell's height; the label shows nothing.
TEST(ToolSelectCell, DrawsItsTextInOneView)
{
    ui::HeadlessDriver driver;
    const gfx::Rect frame(0, 0, 200, 44);
    auto backdrop = std::make_shared<ui::View>(frame);
    backdrop->setBackgroundColor(gfx::Color::rgba(0.1f, 0.2f, 0.4f, 1));
    driver.window().addSubview(backdrop);
    auto cell = std::make_shared<ToolSelectCell>(ui::TableViewCellStyle::Default, "Single");
    cell->setFrame(frame);
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setOpaque(false);
    cell->textLabel()->setTextColor(gfx::Color::white());
    cell->setCell_text("Rotate");
    driver.window().addSubview(cell);
    const auto shot = driver.render()->cropped(frame);
    ASSERT_TRUE(shot);
    testing_support::expectMatchesReferenceImage(*shot, "ToolSelectViewController/tool_select_cell.png");

    // By hand: nothing left of the text's start, some white in the text.
    bool whiteInText = false;
    for (int y = 10; y < 34; ++y) {
        EXPECT_EQ(gfx_test::pixelAt(*shot->bitmap(), 20, y), gfx_test::pixelAt(*shot->bitmap(), 2, 2)) << y;
        for (int x = 25; x < 90; ++x)
            whiteInText |= gfx_test::pixelAt(*shot->bitmap(), x, y) == 0xFFFFFFFFu;
    }
    EXPECT_TRUE(whiteInText);
}
