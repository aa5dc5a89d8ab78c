// The menus dropped from the toolbar, Tools and Open, and the presets sheet:
// each closes by Escape, by its button again and by a tap outside, which acts
// on nothing beneath, one never stands over the other, and a double click on
// an item presses nothing beneath the menu it closed.

#include "MainScreenTest.h"

#include <functional>

namespace {

using kestrova_test::MainScreenTest;

class ToolbarMenusTest : public MainScreenTest {
protected:
    bool tapLabelled(const std::string& label)
    {
        const bool tapped = driver.tap(driver.findByAccessibilityLabel(label));
        settle();
        return tapped;
    }

    // The centre of `view` in the window's space.
    static ui::Point centreOf(const ui::View& view)
    {
        const ui::Rect b = view.bounds();
        return view.convertPointToView(ui::Point{b.midX(), b.midY()}, nullptr);
    }
};

TEST_F(ToolbarMenusTest, TheToolsMenuClosesByEscapeByToolsAgainAndByATapOutsideThatActsOnNothingElse)
{
    struct Case {
        const char* what;
        std::function<void(KestrovaViewController&)> act;
        bool closes;
    };
    const Case cases[] = {
        {"Escape", [this](KestrovaViewController&) { EXPECT_TRUE(driver.pressKey({"Escape"})); }, true},
        {"Tools again", [this](KestrovaViewController&) { ASSERT_TRUE(tapLabelled("tools")); }, true},
        // A single tap on the photo otherwise hides the toolbars.
        {"a tap on the photo", [this](KestrovaViewController& c) { ASSERT_TRUE(driver.tap(c.iv().get())); }, true},
        // Otherwise it slides the effect browser out.
        {"a tap on the toolbar's Effects",
         [this](KestrovaViewController&) { ASSERT_TRUE(tapLabelled("effects panel")); }, true},
        {"a tap on the menu's plate between its buttons",
         [this](KestrovaViewController& c) {
             const ui::Rect plate = c.m_customToolsPickerPopover()->frame();
             driver.tap(ui::Point{plate.minX() + 3, plate.midY()});
             settle();
         },
         false},
    };
    auto controller = showMainScreen();
    loadPhoto(*controller);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tapLabelled("tools"));
        ASSERT_TRUE(controller->isToolsMenuShown());
        c.act(*controller);
        driver.advance(1);
        settle();
        EXPECT_EQ(controller->isToolsMenuShown(), !c.closes);
        EXPECT_EQ(bool(controller->m_customToolsPickerPopover()->superview()), !c.closes) << "gone after its fade";
        EXPECT_FALSE(controller->root_toolbars_hidden());
        EXPECT_TRUE(controller->isSidePanelShown());
        EXPECT_EQ(controller->tool(), KestrovaViewController::kToolNone);
        if (!c.closes)
            controller->closeToolsPicker();
        driver.advance(1);
        settle();
    }
}

TEST_F(ToolbarMenusTest, TwoMenusNeverStandAtOnce)
{
    struct Case {
        const char* first;
        const char* second;
        bool (KestrovaViewController::*firstShown)() const;
        bool (KestrovaViewController::*secondShown)() const;
    };
    const Case cases[] = {
        {"tools", "open photo", &KestrovaViewController::isToolsMenuShown, &KestrovaViewController::isImportMenuShown},
        {"open photo", "tools", &KestrovaViewController::isImportMenuShown, &KestrovaViewController::isToolsMenuShown},
    };
    auto controller = showMainScreen();
    loadPhoto(*controller);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        KestrovaViewController& screen = *controller;
        ASSERT_TRUE(tapLabelled(c.first));
        ASSERT_TRUE((screen.*c.firstShown)());
        // The other menu's button is outside the open menu: the tap only closes it.
        ASSERT_TRUE(tapLabelled(c.second));
        EXPECT_FALSE((screen.*c.firstShown)());
        EXPECT_FALSE((screen.*c.secondShown)());
        // A later click, not the rest of a double click, which the window
        // drops as it landed first on the layer that has gone.
        driver.advance(1);
        ASSERT_TRUE(tapLabelled(c.second));
        EXPECT_TRUE((screen.*c.secondShown)());
        EXPECT_FALSE((screen.*c.firstShown)());
        ASSERT_TRUE(driver.pressKey({"Escape"}));
        driver.advance(1);
        settle();
        EXPECT_FALSE((screen.*c.secondShown)());
    }
    // However one is opened, the other closes first.
    controller->showImportActionSheet();
    controller->showTools();
    settle();
    EXPECT_TRUE(controller->isToolsMenuShown());
    EXPECT_FALSE(controller->isImportMenuShown());
    controller->showPresetActionSheet();
    settle();
    EXPECT_FALSE(controller->isToolsMenuShown());
    EXPECT_FLOAT_EQ(controller->presetsActionSheetView()->alpha(), 1.0f);
}

// The first click of a double click on an item closes its menu, which then
// fades out; the second click lands on the fading menu's place. It must press
// nothing there: here the photo lies beneath, and a single tap on the photo
// hides the toolbars. Once the fade has ended, a click there reaches the
// photo again.
TEST_F(ToolbarMenusTest, ADoubleClickOnAMenuItemPressesNothingBeneathTheMenuItClosed)
{
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<ui::View*(KestrovaViewController&)> item;
        std::function<bool(KestrovaViewController&)> acted;
    };
    auto labelled = [this](const char* label) {
        return [this, label](KestrovaViewController&) { return driver.findByAccessibilityLabel(label); };
    };
    auto inTool = [](KestrovaViewController::Tool tool) {
        return [tool](KestrovaViewController& c) { return c.tool() == tool; };
    };
    const Case cases[] = {
        {"Tools, Crop", [this] { ASSERT_TRUE(tapLabelled("tools")); }, labelled("crop"),
         inTool(KestrovaViewController::kToolCrop)},
        {"Tools, Rotate", [this] { ASSERT_TRUE(tapLabelled("tools")); }, labelled("rotate"),
         inTool(KestrovaViewController::kToolRotate)},
        {"Open, Cancel", [this] { ASSERT_TRUE(tapLabelled("open photo")); }, labelled("cancel import"),
         [](KestrovaViewController& c) { return !c.isImportMenuShown(); }},
        {"the presets sheet, Cancel",
         [this] {
             ASSERT_TRUE(tapLabelled("Presets"));
             ASSERT_TRUE(tapLabelled("Add preset"));
         },
         [](KestrovaViewController& c) { return c.presetsActionSheetView()->subviews().back().get(); },
         [](KestrovaViewController& c) { return c.presetsActionSheetView()->alpha() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto controller = showMainScreen();
        loadPhoto(*controller);
        c.open();
        ui::View* item = c.item(*controller);
        ASSERT_NE(item, nullptr);
        const ui::Point p = centreOf(*item);
        ASSERT_TRUE(controller->iv()->convertRectToView(controller->iv()->bounds(), nullptr).contains(p))
            << "the photo lies beneath the item";
        driver.tap(p);
        driver.advance(0.1);
        driver.tap(p);
        driver.advance(1);
        settle();
        EXPECT_TRUE(c.acted(*controller));
        EXPECT_FALSE(controller->root_toolbars_hidden()) << "the second click reached the photo";
        if (controller->tool() == KestrovaViewController::kToolNone) {
            // A deliberate click after the fade acts on what is there now.
            driver.tap(p);
            driver.advance(1);
            settle();
            EXPECT_TRUE(controller->root_toolbars_hidden()) << "a later click on the photo was lost";
        }
    }
}

}  // namespace
