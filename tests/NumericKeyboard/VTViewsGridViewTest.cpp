// The grid of equal views: cells by rows or columns, at least one of each,
// the tags of placed views and the background picture.

#include "NumericKeyboard/VTViewsGridView.h"

#include "uikit/ImageView.h"
#include "uikit/UITestUtil.h"

#include <gtest/gtest.h>

namespace {

using ui::Rect;

std::vector<ui::ViewRef> keys(int count)
{
    std::vector<ui::ViewRef> views;
    for (int i = 0; i < count; ++i)
        views.push_back(std::make_shared<ui::View>(Rect(0, 0, 45, 41)));
    return views;
}

std::shared_ptr<VTViewsGridView> keypadGrid(const Rect& frame, bool columnsFirst = false)
{
    auto grid = std::make_shared<VTViewsGridView>(frame);
    grid->setHorisontalGap(5);
    grid->setVerticalGap(5);
    grid->setFillColumsFirst(columnsFirst);
    grid->setViews(keys(11));
    grid->layoutIfNeeded();
    return grid;
}

TEST(ViewsGrid, StartsEmptyFillingColumnsFirst)
{
    VTViewsGridView grid;
    EXPECT_TRUE(grid.arrayOfViews().empty());
    EXPECT_TRUE(grid.fillColumsFirst());
    EXPECT_EQ(grid.calculateRectForTheViewWithIndex(0), Rect());
}

TEST(ViewsGrid, PlacesTheKeysByRowsOrColumnsAtTheFirstViewsSize)
{
    struct Case {
        Rect frame;
        bool columnsFirst;
        int index;
        Rect expected;
    };
    const Case cases[] = {
        {{0, 0, 300, 92}, false, 0, {5, 5, 45, 41}},
        {{0, 0, 300, 92}, false, 5, {255, 5, 45, 41}},
        {{0, 0, 300, 92}, false, 6, {5, 51, 45, 41}},  // six per row at a pitch of 50
        {{0, 0, 300, 92}, false, 10, {205, 51, 45, 41}},
        {{0, 0, 300, 100}, true, 1, {5, 51, 45, 41}},  // two per column at a pitch of 46
        {{0, 0, 300, 100}, true, 2, {55, 5, 45, 41}},
        // Smaller than one cell: still one column (or row).
        {{0, 0, 40, 92}, false, 3, {5, 143, 45, 41}},
        {{0, 0, 300, 30}, true, 3, {155, 5, 45, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.size.width << " x " << c.frame.size.height << " #" << c.index);
        auto grid = keypadGrid(c.frame, c.columnsFirst);
        EXPECT_EQ(grid->calculateRectForTheViewWithIndex(c.index), c.expected);
        EXPECT_EQ(grid->arrayOfViews()[size_t(c.index)]->frame(), c.expected);
    }
}

TEST(ViewsGrid, OffsetAndCorrectionsMoveTheCells)
{
    auto grid = keypadGrid(Rect(0, 0, 300, 200));
    grid->setVerticalOffsetOfTheGrid(10);
    grid->setWidthOfTheViewCorrection(5);
    grid->setHeightOfTheViewCorrection(1);
    // Pitches of 45 both ways: six per row, the rows from 10 down.
    EXPECT_EQ(grid->calculateRectForTheViewWithIndex(5), Rect(230, 15, 45, 41));
    EXPECT_EQ(grid->calculateRectForTheViewWithIndex(6), Rect(5, 60, 45, 41));
}

TEST(ViewsGrid, TagsThePlacedViewsAndReleasesTheOnesReplaced)
{
    auto grid = keypadGrid(Rect(0, 0, 300, 92));
    const auto first = grid->arrayOfViews();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(first[size_t(i)]->tag(), VTViewsGridView::kFirstViewTag + i);
    EXPECT_EQ(grid->subviews().size(), 11u);

    auto replacement = keys(11);
    grid->setViews(replacement);
    grid->layoutIfNeeded();
    EXPECT_EQ(first[0]->tag(), VTViewsGridView::kReleasedViewTag);
    EXPECT_EQ(first[0]->superview(), nullptr);
    EXPECT_EQ(replacement[0]->superview(), grid.get());
    EXPECT_EQ(grid->subviews().size(), 11u);

    grid->addView(replacement[3]);
    EXPECT_EQ(grid->arrayOfViews().size(), 11u) << "a view already held is kept once";
    grid->addViews(keys(2));
    EXPECT_EQ(grid->arrayOfViews().size(), 13u);
}

TEST(ViewsGrid, TheBackgroundPictureComesAndGoesWithTheImage)
{
    auto grid = keypadGrid(Rect(0, 0, 300, 92));
    const auto image = ui_test::solidImage(3, 3, 0xff00ff00);
    grid->setBackgroundImage(image);
    grid->setNeedsLayout();
    grid->layoutIfNeeded();
    auto* background = dynamic_cast<ui::ImageView*>(grid->viewWithTag(VTViewsGridView::kBackgroundTag));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->image(), image);
    EXPECT_EQ(background->frame(), Rect(0, 0, 300, 92));
    EXPECT_EQ(grid->subviews().front().get(), background) << "behind the keys";

    grid->setBackgroundImage(nullptr);
    grid->setNeedsLayout();
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->viewWithTag(VTViewsGridView::kBackgroundTag), nullptr);
}

}  // namespace
