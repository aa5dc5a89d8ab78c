#include "uikit/HeadlessDriver.h"
#include "uikit/NavigationBar.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

TEST(NavigationBarPromptTest, APromptShowsAboveTheTitleInATallerBar)
{
    HeadlessDriver driver;
    auto bar = std::make_shared<NavigationBar>(Rect(0, 0, 540, NavigationBar::kHeight));
    auto item = std::make_shared<NavigationItem>("photos.example");
    item->setLeftBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel));
    bar->pushNavigationItem(item);
    driver.window().addSubview(bar);
    driver.window().layoutIfNeeded();
    EXPECT_TRUE(bar->promptLabel()->isHidden());
    EXPECT_EQ(bar->sizeThatFits(Size{540, 10}), (Size{540, NavigationBar::kHeight}));

    item->setPrompt("Login to this secure server.");
    bar->sizeToFit();
    driver.window().layoutIfNeeded();
    EXPECT_EQ(bar->frame().height(), 74);
    EXPECT_FALSE(bar->promptLabel()->isHidden());
    EXPECT_EQ(bar->promptLabel()->text(), "Login to this secure server.");
    // The prompt on top, the title and buttons in a usual bar's height below it.
    EXPECT_LE(bar->promptLabel()->frame().maxY(), bar->titleLabel()->frame().minY());
    EXPECT_EQ(bar->titleLabel()->frame().maxY(), 74);
    EXPECT_EQ(bar->leftView()->center().y, 74 - NavigationBar::kHeight / 2);
    EXPECT_NE(driver.findByTitle("Login to this secure server."), nullptr);

    item->setPrompt("");
    bar->sizeToFit();
    driver.window().layoutIfNeeded();
    EXPECT_EQ(bar->frame().height(), NavigationBar::kHeight);
    EXPECT_TRUE(bar->promptLabel()->isHidden());
    EXPECT_EQ(bar->leftView()->center().y, NavigationBar::kHeight / 2);
}

}  // namespace
