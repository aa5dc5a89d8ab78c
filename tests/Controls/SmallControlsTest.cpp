#include "Controls/LMPopoverController.h"
#include "Controls/StringWithUUID.h"
#include "Controls/VTExclusiveButton.h"

#include "support/ScreenTest.h"
#include "uikit/ViewController.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(StringWithUUIDTest, TenThousandDistinctIdentifiersInTheirTextForm)
{
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i) {
        const std::string text = stringWithUUID();
        ASSERT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 10000u);
}

class SmallControlsTest : public testing_support::ScreenTest {};

TEST_F(SmallControlsTest, OnlyItsOwnerResizesTheLMPopover)
{
    auto content = std::make_shared<ui::ViewController>();
    content->setContentSizeForViewInPopover(ui::Size(300, 400));
    auto popover = std::make_shared<LMPopoverController>(content);
    popover->setLMPopoverContentSize(ui::Size(320, 500), false);
    popover->setPopoverContentSize(ui::Size(100, 100), false);
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 500));

    auto root = show(std::make_shared<ui::ViewController>());
    popover->presentPopoverFromRect(ui::Rect(100, 100, 10, 10), root->view().get(), ui::PopoverArrowDirectionAny,
                                    false);
    settle();
    ASSERT_TRUE(popover->popoverView());
    const ui::Rect shown = popover->popoverView()->frame();
    popover->setPopoverContentSize(ui::Size(200, 200), false);
    EXPECT_EQ(popover->popoverView()->frame(), shown);
    popover->setLMPopoverContentSize(ui::Size(200, 300), false);
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(200, 300));
    EXPECT_NE(popover->popoverView()->frame(), shown);
    popover->dismissPopoverAnimated(false);
}

TEST_F(SmallControlsTest, WhileTheExclusiveButtonIsHeldOtherButtonsGetNothing)
{
    auto root = show(std::make_shared<ui::ViewController>());
    auto exclusive = VTExclusiveButton::create(ui::Rect(10, 10, 100, 44));
    EXPECT_TRUE(exclusive->isExclusiveTouch());
    auto other = std::make_shared<ui::Button>(ui::Rect(200, 10, 100, 44));
    int exclusivePresses = 0, otherPresses = 0;
    exclusive->addAction([&](ui::Control*, const ui::Event*) { ++exclusivePresses; }, ui::ControlEventTouchUpInside);
    other->addAction([&](ui::Control*, const ui::Event*) { ++otherPresses; }, ui::ControlEventTouchUpInside);
    root->view()->addSubview(exclusive);
    root->view()->addSubview(other);

    driver.touchDown(ui::Point(50, 30), 1);
    driver.touchDown(ui::Point(250, 30), 2);
    driver.touchUp(ui::Point(250, 30), 2);
    driver.touchUp(ui::Point(50, 30), 1);
    EXPECT_EQ(otherPresses, 0);
    EXPECT_EQ(exclusivePresses, 1);

    // Released, it no longer keeps the other button from its touches.
    driver.tap(ui::Point(250, 30));
    EXPECT_EQ(otherPresses, 1);
}

}  // namespace
