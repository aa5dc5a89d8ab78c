#include "uikit/HeadlessDriver.h"
#include "uikit/NavigationBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

class PopGuard : public NavigationBarDelegate {
public:
    bool navigationBarShouldPopItem(NavigationBar& /*bar*/, NavigationItem& item) override
    {
        asked.push_back(item.title());
        return allows;
    }
    bool allows = false;
    std::vector<std::string> asked;
};

// The back button and popNavigationItemAnimated each ask the delegate once
// with the top item, and pop only when it agrees.
TEST(NavigationBarDelegateTest, APopAsksTheDelegateFirstAndItsNoKeepsTheItem)
{
    HeadlessDriver driver;
    auto bar = std::make_shared<NavigationBar>(Rect(0, 0, 320, NavigationBar::kHeight));
    auto guard = std::make_shared<PopGuard>();
    bar->setDelegate(guard);
    bar->setItems({std::make_shared<NavigationItem>("Sign In"), std::make_shared<NavigationItem>("Login")});
    driver.window().addSubview(bar);
    driver.window().layoutIfNeeded();

    ASSERT_TRUE(bar->backButton());
    ASSERT_TRUE(driver.tap(bar->backButton()));
    bar->popNavigationItemAnimated(true);
    EXPECT_EQ(bar->items().size(), 2u);
    EXPECT_EQ(guard->asked, (std::vector<std::string>{"Login", "Login"}));

    guard->allows = true;
    driver.window().layoutIfNeeded();
    ASSERT_TRUE(driver.tap(bar->backButton()));
    EXPECT_EQ(bar->items().size(), 1u);
    EXPECT_EQ(bar->topItem()->title(), "Sign In");
    bar->popNavigationItemAnimated(false);
    EXPECT_TRUE(bar->items().empty());
    EXPECT_EQ(guard->asked.size(), 4u);
}

// A bar with a back action (a navigation controller's) runs it only after the delegate agrees.
TEST(NavigationBarDelegateTest, TheBackActionRunsOnlyWhenTheDelegateAgrees)
{
    HeadlessDriver driver;
    auto bar = std::make_shared<NavigationBar>(Rect(0, 0, 320, NavigationBar::kHeight));
    auto guard = std::make_shared<PopGuard>();
    bar->setDelegate(guard);
    int backs = 0;
    bar->setBackAction([&] { ++backs; });
    bar->setItems({std::make_shared<NavigationItem>("A"), std::make_shared<NavigationItem>("B")});
    driver.window().addSubview(bar);
    driver.window().layoutIfNeeded();
    ASSERT_TRUE(driver.tap(bar->backButton()));
    EXPECT_EQ(backs, 0);
    guard->allows = true;
    ASSERT_TRUE(driver.tap(bar->backButton()));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(bar->items().size(), 2u);  // the action, not the bar, pops
}

}  // namespace
