// The menus dropped from the toolbar, Tools and Open: each closes by Escape,
// by its button again and by a tap outside, which acts on nothing beneath,
// and one never stands over the other.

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

}  // namespace
