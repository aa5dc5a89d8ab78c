// The page dots: pages and the current page kept in range, taps on either
// half stepping one page and telling the target, changes in code silent.

#include "support/ScreenTest.h"

#include "uikit/PageControl.h"

#include <gtest/gtest.h>

namespace {

class PageControlTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        auto root = show(std::make_shared<ui::ViewController>());
        dots = std::make_shared<ui::PageControl>(ui::Rect(100, 100, 200, 20));
        dots->addAction([this](ui::Control*, const ui::Event*) { changes.push_back(dots->currentPage()); },
                        ui::ControlEventValueChanged);
        root->view()->addSubview(dots);
        settle();
    }
    std::shared_ptr<ui::PageControl> dots;
    std::vector<int> changes;
};

TEST_F(PageControlTest, TheCurrentPageStaysWithinThePages)
{
    EXPECT_EQ(dots->numberOfPages(), 0);
    dots->setNumberOfPages(3);
    dots->setCurrentPage(5);
    EXPECT_EQ(dots->currentPage(), 2);
    dots->setCurrentPage(-1);
    EXPECT_EQ(dots->currentPage(), 0);
    dots->setCurrentPage(2);
    dots->setNumberOfPages(2);
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_TRUE(changes.empty()) << "changes in code send nothing";
}

TEST_F(PageControlTest, ATapOnAHalfStepsOnePage)
{
    dots->setNumberOfPages(3);
    driver.tap(ui::Point{290, 110});
    driver.tap(ui::Point{290, 110});
    driver.tap(ui::Point{290, 110});  // already on the last page
    driver.tap(ui::Point{110, 110});
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 1}));
    dots->setHidden(true);
    driver.tap(ui::Point{290, 110});
    EXPECT_EQ(changes.size(), 3u) << "a hidden control takes no touch";
}

}  // namespace
