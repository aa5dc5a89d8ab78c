#include "facebook/picker/VTGridView.h"

#include "support/ScreenTest.h"

#include "uikit/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kCellIdentifier = "Cell";
constexpr ui::Float kTile = 230.4f;
constexpr ui::Float kClose = 1e-3f;

// Feeds the grid like the photo grid does: square tiles under one identifier,
// taken back from the waiting ones before a new one is made (unless told to
// leave them waiting); records taps.
class GridSource : public VTGridViewDataSource, public VTGridViewDelegate {
public:
    struct Tap {
        int operation;
        ui::Point point;
        int index;
    };

    void gridView(VTGridView& /*gridView*/, int& orientationOut, int& countOut, ui::Size& cellSizeOut,
                  ui::ViewRef& headerOut) override
    {
        orientationOut = orientation;
        countOut = count;
        cellSizeOut = cellSize;
        if (header)
            headerOut = header;
    }

    VTGridViewCellRef gridView(VTGridView& gridView, unsigned index) override
    {
        ++tilesAsked;
        askedIndices.push_back(index);
        if (reuses)
            if (auto cell = gridView.dequeueReusableCellWithIdentifier(kCellIdentifier))
                return cell;
        ++tilesMade;
        return std::make_shared<VTGridViewCell>(ui::Rect(), kCellIdentifier);
    }

    void gridView(VTGridView& /*gridView*/, int operation, ui::Point point, int index) override
    {
        taps.push_back({operation, point, index});
    }

    void scrollViewDidScroll(ui::ScrollView& /*scrollView*/) override { ++scrolls; }

    bool reuses = true;
    int orientation = 0;
    int count = 0;
    ui::Size cellSize{kTile, kTile};
    ui::ViewRef header;
    int tilesMade = 0;
    int tilesAsked = 0;
    std::vector<unsigned> askedIndices;
    std::vector<Tap> taps;
    int scrolls = 0;
};

class VTGridViewTest : public testing_support::ScreenTest {
protected:
    void SetUp() override { root = show(std::make_shared<ui::ViewController>()); }

    // A grid in the window, loaded as its interface file loads it.
    std::shared_ptr<VTGridView> makeGrid(int count, ui::Rect frame = ui::Rect(0, 0, 1024, 768))
    {
        source->count = count;
        auto grid = std::make_shared<VTGridView>(frame);
        grid->setDataSource(source);
        grid->setDelegate(source);
        root->view()->addSubview(grid);
        grid->awakeFromNib();
        grid->layoutIfNeeded();
        return grid;
    }

    static void scrollTo(VTGridView& grid, ui::Float y)
    {
        grid.setContentOffset(ui::Point{grid.contentOffset().x, y});
        grid.layoutIfNeeded();
    }

    static std::vector<unsigned> indicesOf(const VTGridView::CellSet& cells)
    {
        std::vector<unsigned> indices;
        for (const auto& cell : cells)
            indices.push_back(cell->index());
        std::sort(indices.begin(), indices.end());
        return indices;
    }

    static std::vector<unsigned> range(unsigned first, unsigned last)
    {
        std::vector<unsigned> indices;
        for (unsigned i = first; i <= last; ++i)
            indices.push_back(i);
        return indices;
    }

    static size_t tilesInView(const VTGridView& grid)
    {
        return size_t(std::count_if(grid.subviews().begin(), grid.subviews().end(), [](const ui::ViewRef& v) {
            return dynamic_cast<const VTGridViewCell*>(v.get()) != nullptr;
        }));
    }

    // Every visible tile is in the view, at the place of the index it shows.
    static void expectTilesInPlace(const VTGridView& grid)
    {
        for (const auto& cell : grid.visibleCells()) {
            SCOPED_TRACE("tile " + std::to_string(cell->index()));
            EXPECT_EQ(cell->superview(), &grid);
            const ui::Float g = grid.cellInterval();
            const unsigned perLine = grid.isVertical() ? grid.numberOfColumns() : grid.numberOfRows();
            const unsigned across = cell->index() % perLine, along = cell->index() / perLine;
            const ui::Float acrossAt = g + across * (kTile + g), alongAt = g + along * (kTile + g);
            EXPECT_NEAR(cell->frame().minX(), grid.isVertical() ? acrossAt : alongAt, kClose);
            EXPECT_NEAR(cell->frame().minY(), grid.isVertical() ? alongAt : acrossAt, kClose);
        }
        EXPECT_EQ(tilesInView(grid), grid.visibleCells().size());
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<GridSource> source = std::make_shared<GridSource>();
};

TEST_F(VTGridViewTest, LaysTilesOutInAsManyLinesAsFitWithTheSpareSpaceBetween)
{
    struct Case {
        const char* name;
        int orientation;
        ui::Rect frame;
        int cells;
        unsigned columns, rows;
        ui::Float gap;
        ui::Size content;
        unsigned lastVisible;
    };
    const Case cases[] = {
        {"vertical, 1024 wide", 0, {0, 0, 1024, 700}, 10, 4, 3, 20.48f, {1024, 773.12f}, 9},
        {"narrower than a tile", 0, {0, 0, 200, 700}, 10, 1, 10, -15.2f, {200, 2136.8f}, 4},
        {"horizontal, 768 high", 1, {0, 0, 1024, 768}, 10, 4, 3, 19.2f, {1017.6f, 768}, 9},
        {"shorter than the grid", 0, {0, 0, 1024, 768}, 3, 4, 1, 20.48f, {1024, 769}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->orientation = c.orientation;
        auto grid = makeGrid(c.cells, c.frame);
        EXPECT_EQ(grid->numberOfCells(), unsigned(c.cells));
        EXPECT_EQ(grid->numberOfColumns(), c.columns);
        EXPECT_EQ(grid->numberOfRows(), c.rows);
        EXPECT_NEAR(grid->cellInterval(), c.gap, kClose);
        EXPECT_NEAR(grid->contentSize().width, c.content.width, kClose);
        EXPECT_NEAR(grid->contentSize().height, c.content.height, kClose);
        EXPECT_EQ(indicesOf(grid->visibleCells()), range(0, c.lastVisible));
        expectTilesInPlace(*grid);
        grid->removeFromSuperview();
    }
}

TEST_F(VTGridViewTest, PlacesATileByItsColumnAndRow)
{
    auto grid = makeGrid(10, ui::Rect(0, 0, 1024, 700));
    auto tile = grid->cellForIndex(5);
    ASSERT_TRUE(tile);
    EXPECT_NEAR(tile->frame().minX(), 271.36f, kClose);
    EXPECT_NEAR(tile->frame().minY(), 271.36f, kClose);
    EXPECT_EQ(tile->frame().size, (ui::Size{kTile, kTile}));
}

TEST_F(VTGridViewTest, CellForIndexGivesTheVisibleTileElseAsksTheSource)
{
    auto grid = makeGrid(30);
    const int asked = source->tilesAsked;
    auto visible = grid->cellForIndex(3);
    EXPECT_EQ(source->tilesAsked, asked);
    EXPECT_TRUE(grid->visibleCells().count(visible));
    EXPECT_EQ(visible->index(), 3u);

    auto offScreen = grid->cellForIndex(25);
    EXPECT_EQ(source->tilesAsked, asked + 1);
    ASSERT_TRUE(offScreen);
    EXPECT_FALSE(grid->visibleCells().count(offScreen));
}

TEST_F(VTGridViewTest, NoCellsRemovesEveryTileAndAnEmptyGridStaysAsItIs)
{
    source->reuses = false;
    auto grid = makeGrid(30);
    scrollTo(*grid, 600);
    ASSERT_FALSE(grid->reusableCells().empty());
    source->count = 0;
    grid->reloadData();
    EXPECT_TRUE(grid->visibleCells().empty());
    EXPECT_TRUE(grid->reusableCells().empty());
    EXPECT_EQ(tilesInView(*grid), 0u);
    // The height falls to nothing, which the grid's rule makes one point more than its own.
    EXPECT_NEAR(grid->contentSize().height, 769, kClose);
    EXPECT_NEAR(grid->contentSize().width, 1024, kClose);

    const int asked = source->tilesAsked;
    auto empty = makeGrid(0);
    EXPECT_EQ(empty->contentSize(), (ui::Size{0, 0}));
    EXPECT_EQ(empty->numberOfColumns(), 0u);
    EXPECT_TRUE(empty->visibleCells().empty());
    EXPECT_EQ(source->tilesAsked, asked);
}

TEST_F(VTGridViewTest, TilesWithoutAreaLayOutAsAnEmptyGrid)
{
    for (ui::Size size : {ui::Size{0, 0}, ui::Size{230.4f, 0}, ui::Size{-5, 100}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        source->cellSize = size;
        auto grid = makeGrid(10);
        EXPECT_EQ(grid->numberOfCells(), 0u);
        EXPECT_TRUE(grid->visibleCells().empty());
        scrollTo(*grid, 300);
        EXPECT_TRUE(grid->visibleCells().empty());
        grid->removeFromSuperview();
    }
    EXPECT_EQ(source->tilesAsked, 0);
}

TEST_F(VTGridViewTest, AFirstLayoutBelowTheTopKeepsItsOffset)
{
    // Tiles come in before any previous layout has counted its columns.
    source->count = 30;
    auto grid = std::make_shared<VTGridView>(ui::Rect(0, 0, 1024, 768));
    grid->setDataSource(source);
    root->view()->addSubview(grid);
    grid->setContentOffset(ui::Point{0, 300});
    grid->reloadData();
    EXPECT_NEAR(grid->contentOffset().y, 300, kClose);
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(4, 23));
    expectTilesInPlace(*grid);
}

TEST_F(VTGridViewTest, AnOffsetPulledAboveTheTopShowsTheFirstLines)
{
    auto grid = makeGrid(30);
    scrollTo(*grid, 600);
    scrollTo(*grid, -50);
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(0, 19));
    expectTilesInPlace(*grid);
}

TEST_F(VTGridViewTest, ShowsTheLinesInViewAndOneMoreAndKeepsTheRestForReuse)
{
    auto grid = makeGrid(30);
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(0, 19));
    expectTilesInPlace(*grid);

    // New tiles for the lines coming in, so that those leaving stay waiting.
    source->reuses = false;
    scrollTo(*grid, 600);
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(8, 27));
    expectTilesInPlace(*grid);
    EXPECT_EQ(indicesOf(grid->reusableCells()), range(0, 7));
    for (const auto& waiting : grid->reusableCells()) {
        EXPECT_EQ(waiting->reuseIdentifier(), kCellIdentifier);
        EXPECT_FALSE(waiting->superview());
    }

    EXPECT_FALSE(grid->dequeueReusableCellWithIdentifier("Other"));
    EXPECT_TRUE(grid->dequeueReusableCellWithIdentifier(kCellIdentifier));
    EXPECT_EQ(grid->reusableCells().size(), 7u);
}

TEST_F(VTGridViewTest, ASidewaysGridTilesTheColumnsInView)
{
    source->orientation = 1;
    auto grid = makeGrid(30);
    EXPECT_EQ(grid->numberOfRows(), 3u);
    EXPECT_EQ(grid->numberOfColumns(), 10u);
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(0, 17));
    grid->setContentOffset(ui::Point{600, 0});
    grid->layoutIfNeeded();
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(6, 23));
    expectTilesInPlace(*grid);
    driver.tap(ui::Point{300, 300});
    ASSERT_EQ(source->taps.size(), 1u);
    // Column 3 starts at 19.2 + 3 × 249.6 = 768 in the content, row 1 at 268.8.
    EXPECT_EQ(source->taps[0].index, 10);
}

TEST_F(VTGridViewTest, ScrollingThroughAThousandCellsMakesAScreenfulOfTiles)
{
    auto grid = makeGrid(1000);
    const ui::Float end = grid->contentSize().height - 768;
    for (ui::Float y = 0; y < end; y += 97)
        scrollTo(*grid, y);
    scrollTo(*grid, end);
    EXPECT_LE(source->tilesMade, 20);
    EXPECT_EQ(indicesOf(grid->visibleCells()).back(), 999u);
    expectTilesInPlace(*grid);
    EXPECT_LE(grid->visibleCells().size() + grid->reusableCells().size(), 20u);
}

TEST_F(VTGridViewTest, ReloadingAsksForTheSameTilesAgain)
{
    auto grid = makeGrid(30);
    scrollTo(*grid, 600);
    source->askedIndices.clear();
    grid->reloadData();
    std::sort(source->askedIndices.begin(), source->askedIndices.end());
    EXPECT_EQ(source->askedIndices, range(8, 27));
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(8, 27));
    EXPECT_EQ(source->tilesMade, 20);
    EXPECT_NEAR(grid->contentOffset().y, 600, kClose);
    expectTilesInPlace(*grid);
}

TEST_F(VTGridViewTest, TheDelegateIsTheScrollViewsOwn)
{
    auto grid = makeGrid(30);
    EXPECT_EQ(grid->delegate(), source);
    scrollTo(*grid, 100);
    EXPECT_EQ(source->scrolls, 1);

    // Another scroll delegate set on the scroll view is no grid delegate: taps go nowhere.
    auto other = std::make_shared<ui::ScrollViewDelegate>();
    static_cast<ui::ScrollView&>(*grid).setDelegate(other);
    EXPECT_FALSE(grid->delegate());
    driver.tap(ui::Point{300, 300});
    EXPECT_TRUE(source->taps.empty());
}

TEST_F(VTGridViewTest, ATapReportsTheTileUnderTheFingerOrNone)
{
    auto grid = makeGrid(30);
    driver.tap(ui::Point{260, 100});
    driver.advance(1);
    driver.tap(ui::Point{300, 300});
    driver.advance(1);
    scrollTo(*grid, 600);
    driver.tap(ui::Point{300, 300});
    ASSERT_EQ(source->taps.size(), 3u);
    EXPECT_EQ(source->taps[0].index, VTGridView::kNoCellIndex);
    EXPECT_EQ(source->taps[0].index, 2147483647);
    EXPECT_EQ(source->taps[1].index, 5);
    EXPECT_EQ(source->taps[1].operation, 0);
    EXPECT_NEAR(source->taps[1].point.x, 300, kClose);
    EXPECT_NEAR(source->taps[1].point.y, 300, kClose);
    // The point is in the content: 300 below a top scrolled to 600.
    EXPECT_EQ(source->taps[2].index, 13);
    EXPECT_NEAR(source->taps[2].point.y, 900, kClose);
}

TEST_F(VTGridViewTest, AFrameChangeRenumbersFromTheNewFirstLineAndKeepsItAtTheTop)
{
    auto grid = makeGrid(30);
    scrollTo(*grid, 600);
    grid->setFrame(ui::Rect(0, 0, 768, 1024));
    EXPECT_EQ(grid->numberOfColumns(), 3u);
    EXPECT_NEAR(grid->cellInterval(), 19.2f, kClose);
    // Line 2 (from 518.4 on) was at the top, 81.6 points into it, and still is.
    EXPECT_NEAR(grid->contentOffset().y, 600, kClose);
    EXPECT_EQ(indicesOf(grid->visibleCells()).front(), 6u);
    expectTilesInPlace(*grid);
    grid->layoutIfNeeded();
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(6, 23));
    expectTilesInPlace(*grid);
    EXPECT_EQ(source->tilesMade, 20);
}

TEST_F(VTGridViewTest, AFrameChangeNearTheEndStopsAtTheEndOfTheShorterContent)
{
    auto grid = makeGrid(30, ui::Rect(0, 0, 768, 1024));
    const ui::Float end = grid->contentSize().height - 1024;
    EXPECT_NEAR(end, 1491.2f, kClose);
    scrollTo(*grid, end);
    grid->setFrame(ui::Rect(0, 0, 1024, 768));
    EXPECT_NEAR(grid->contentSize().height, 2027.52f, kClose);
    EXPECT_NEAR(grid->contentOffset().y, 2027.52f - 768, kClose);
    grid->layoutIfNeeded();
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(20, 29));
    expectTilesInPlace(*grid);
}

TEST_F(VTGridViewTest, AFrameResizedByItsSuperviewIsLaidOutAgain)
{
    auto container = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->view()->addSubview(container);
    source->count = 30;
    auto grid = std::make_shared<VTGridView>(container->bounds());
    grid->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    grid->setDataSource(source);
    container->addSubview(grid);
    grid->awakeFromNib();
    scrollTo(*grid, 600);

    container->setFrame(ui::Rect(0, 0, 768, 1024));
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->numberOfColumns(), 3u);
    EXPECT_NEAR(grid->contentOffset().y, 600, kClose);
    EXPECT_EQ(indicesOf(grid->visibleCells()), range(6, 23));
    expectTilesInPlace(*grid);
}

TEST_F(VTGridViewTest, AHeaderComesBeforeTheFirstTile)
{
    source->header = std::make_shared<ui::View>(ui::Rect(0, 0, 600, 100));
    auto grid = makeGrid(10, ui::Rect(0, 0, 1024, 700));
    EXPECT_EQ(grid->headerView(), source->header);
    EXPECT_EQ(source->header->superview(), grid.get());
    EXPECT_EQ(source->header->frame(), ui::Rect(212, 0, 600, 100));
    EXPECT_NEAR(grid->cellForIndex(0)->frame().minY(), 100 + 20.48f, kClose);
    EXPECT_NEAR(grid->contentSize().height, 873.12f, kClose);

    source->orientation = 1;
    source->header = std::make_shared<ui::View>(ui::Rect(0, 0, 50, 400));
    auto previous = grid->headerView();
    grid->reloadData();
    EXPECT_FALSE(previous->superview());
    EXPECT_EQ(source->header->frame(), ui::Rect(0, 150, 50, 400));
    EXPECT_NEAR(grid->cellForIndex(0)->frame().minX(), 50 + grid->cellInterval(), kClose);

    // A source that leaves the header alone has none.
    source->header = nullptr;
    previous = grid->headerView();
    grid->reloadData();
    EXPECT_FALSE(grid->headerView());
    EXPECT_FALSE(previous->superview());
}

}  // namespace
