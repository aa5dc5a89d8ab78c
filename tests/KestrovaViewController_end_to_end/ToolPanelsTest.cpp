// The tool modes' panels as a user meets them: each has a way out that keeps
// the picture, the size keypad takes typed digits, and the tools menu reads
// as a panel over the crop frame's darkened surroundings too.

#include "MainScreenTest.h"

#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include <cstdlib>

namespace {

using kestrova_test::MainScreenTest;

class ToolPanelsTest : public MainScreenTest {
protected:
    // The largest difference of one colour channel between two pixels.
    static int contrast(uint32_t a, uint32_t b)
    {
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        return most;
    }
    void openTool(const char* label)
    {
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("tools")));
        settle();
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(label)));
        settle();
    }
};

TEST_F(ToolPanelsTest, DoneLeavesEachGeometryToolWithThePictureAsItIs)
{
    struct Case {
        const char* tool;
        int mode;
    } cases[] = {{"crop", KestrovaViewController::kToolCrop},
                 {"resize", KestrovaViewController::kToolResize},
                 {"rotate", KestrovaViewController::kToolRotate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        SetUp();
        auto controller = showMainScreenWithPhoto(800, 600);
        const gfx::ImageRef picture = controller->selected_image();
        openTool(c.tool);
        ASSERT_EQ(controller->tool(), c.mode);
        // Weak: the panel is freed once it has slid out.
        const std::weak_ptr<ui::View> panel = controller->root_toolbar_down();
        ASSERT_FALSE(panel.expired());
        screenshot(c.tool);

        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("done")));
        settle();
        EXPECT_EQ(controller->tool(), KestrovaViewController::kToolNone);
        EXPECT_FALSE(controller->root_toolbar_down());
        EXPECT_TRUE(panel.expired() || !panel.lock()->superview()) << "slid out and gone";
        EXPECT_FALSE(controller->crop_view());
        EXPECT_EQ(controller->selected_image(), picture);
        EXPECT_EQ(controller->cur_undo_img(), 0);
        EXPECT_EQ(controller->iv()->image(), picture);
        TearDown();
    }
}

TEST_F(ToolPanelsTest, DigitsTypedOnTheKeyboardResizeThePicture)
{
    auto controller = showMainScreenWithPhoto(2000, 1500);
    openTool("resize");
    const auto keypad = controller->keyboardResizeController();
    ASSERT_TRUE(keypad);
    for (int n = 0; n < 4; ++n)
        driver.pressKey({"Backspace"});
    driver.type("1000");
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{1000, 750})) << "the lock follows typed digits too";
    driver.pressKey({"Return"});
    settle();
    EXPECT_EQ(controller->selected_image()->size(), (ui::Size{1000, 750}));
    EXPECT_EQ(controller->cur_undo_img(), 1);
}

TEST_F(ToolPanelsTest, TheToolsMenuStandsOutOnEveryOpening)
{
    auto controller = showMainScreenWithPhoto(1600, 1000);
    const ui::Rect menu = controller->m_customToolsPickerPopover()->frame();
    // Inside the plate's bottom edge, and just below it.
    const ui::Point inside{menu.minX() + 12, menu.maxY() - 4}, outside{menu.minX() + 12, menu.maxY() + 6};
    struct Opening {
        const char* name;
        const char* thenTool;
    } openings[] = {{"first", "crop"}, {"second, from crop", "resize"}, {"third, from resize", nullptr}};
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("tools")));
        settle();
        EXPECT_GE(contrast(driver.pixelAt(inside), driver.pixelAt(outside)), 12)
            << std::hex << driver.pixelAt(inside) << " on " << driver.pixelAt(outside);
        screenshot(opening.name);
        if (opening.thenTool) {
            ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(opening.thenTool)));
            settle();
        }
    }
}

}  // namespace
