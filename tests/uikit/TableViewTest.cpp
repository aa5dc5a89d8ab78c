#include "uikit/TableView.h"
#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <set>

using namespace ui;

namespace {

// Rows named "Row N" in one section; records what the table asks for.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(int n)
    {
        for (int i = 0; i < n; ++i)
            names.push_back("Row " + std::to_string(i));
    }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return int(names.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& ip) override
    {
        asked.push_back(ip.row);
        auto cell = table.dequeueReusableCellWithIdentifier("RowCell");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "RowCell");
            ++made;
        }
        cells.insert(cell.get());
        cell->textLabel()->setText(names[size_t(ip.row)]);
        return cell;
    }
    bool tableViewCanMoveRowAtIndexPath(TableView&, const IndexPath&) override { return canMove; }
    bool respondsToCommitEditingStyle() const override { return true; }
    void tableViewCommitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& ip) override
    {
        commits.push_back(ip);
        if (style != TableViewCellEditingStyle::Delete)
            return;
        names.erase(names.begin() + ip.row);
        table.deleteRowsAtIndexPaths({ip}, TableViewRowAnimation::Top);
    }
    void tableViewMoveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) override
    {
        moves.push_back({from, to});
        std::string n = names[size_t(from.row)];
        names.erase(names.begin() + from.row);
        names.insert(names.begin() + to.row, n);
    }
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) override
    {
        return "Hide";
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        log.push_back("willSelect " + std::to_string(ip.row));
        if (refuseSelection)
            return std::nullopt;
        return ip;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        log.push_back("didSelect " + std::to_string(ip.row));
    }
    void tableViewWillBeginEditingRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        log.push_back("willBeginEditing " + std::to_string(ip.row));
    }
    void tableViewDidEndEditingRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        log.push_back("didEndEditing " + std::to_string(ip.row));
    }

    std::vector<std::string> names;
    std::vector<int> asked;
    std::set<TableViewCell*> cells;
    int made = 0;
    bool canMove = false;
    bool refuseSelection = false;
    std::vector<IndexPath> commits;
    std::vector<std::pair<IndexPath, IndexPath>> moves;
    std::vector<std::string> log;
};

struct TableFixture : ::testing::Test {
    HeadlessDriver driver;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>(100);
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(100, 100, 320, 440));

    void SetUp() override
    {
        table->setDataSource(rows);
        table->setDelegate(rows);
        driver.window().addSubview(table);
        driver.window().layoutIfNeeded();
    }
    std::vector<std::string> visibleTexts()
    {
        std::vector<std::string> out;
        for (auto& c : table->visibleCells())
            out.push_back(c->textLabel()->text());
        return out;
    }
};

}  // namespace

TEST_F(TableFixture, AsksOnlyForVisibleRowsAndReusesCellsWhileScrolling)
{
    // 440 points of 44-point rows: rows 0 to 9.
    EXPECT_EQ(rows->asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(table->contentSize().height, 4400);

    rows->asked.clear();
    table->setContentOffset(Point{0, 2200});
    EXPECT_EQ(rows->asked, (std::vector<int>{50, 51, 52, 53, 54, 55, 56, 57, 58, 59}));
    auto paths = table->indexPathsForVisibleRows();
    ASSERT_EQ(paths.size(), 10u);
    EXPECT_EQ(paths.front(), IndexPath::forRow(50, 0));

    // Scrolling row by row through the whole table makes no more cells than fit.
    rows->asked.clear();
    for (Float y = 0; y <= 4400 - 440; y += 11)
        table->setContentOffset(Point{0, y});
    EXPECT_LE(rows->made, 11);
    EXPECT_LE(rows->cells.size(), 11u);
    EXPECT_EQ(visibleTexts().back(), "Row 99");
    for (int r : rows->asked)
        EXPECT_GE(r, 0);

    // A drag scrolls too, and pulls past the top only with the rubber band.
    table->setContentOffset(Point{0, 0});
    driver.drag(Point{260, 300}, Point{260, 400}, 4);
    EXPECT_LT(table->contentOffset().y, 0);
    EXPECT_GT(table->contentOffset().y, -100) << "half speed past the edge";
    driver.advance(1);
    EXPECT_EQ(table->contentOffset().y, 0) << "springs back";
}

TEST_F(TableFixture, ReloadAsksAgainAndHeightsComeFromTheDelegate)
{
    struct Tall : Rows {
        Tall() : Rows(5) {}
        Float tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& ip) override
        {
            return ip.row == 0 ? 141 : 63;
        }
    };
    auto tall = std::make_shared<Tall>();
    table->setDataSource(tall);
    table->setDelegate(tall);
    driver.window().layoutIfNeeded();
    EXPECT_EQ(table->contentSize().height, 141 + 4 * 63);
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(1, 0)), Rect(0, 141, 320, 63));
    tall->names[1] = "Changed";
    tall->asked.clear();
    table->reloadData();
    EXPECT_EQ(visibleTexts()[1], "Changed");
    EXPECT_EQ(tall->asked.size(), 5u);
}

TEST_F(TableFixture, TapSelectsThroughTheDelegateAndDeselectsAnimated)
{
    driver.tap(Point{200, 100 + 44 * 3 + 20});
    EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect 3", "didSelect 3"}));
    ASSERT_TRUE(table->indexPathForSelectedRow());
    EXPECT_EQ(*table->indexPathForSelectedRow(), IndexPath::forRow(3, 0));
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath::forRow(3, 0))->isSelected());

    table->deselectRowAtIndexPath(IndexPath::forRow(3, 0), true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath::forRow(3, 0))->isSelected());
    driver.finishAnimations();

    // A delegate that refuses keeps the selection empty.
    rows->log.clear();
    rows->refuseSelection = true;
    driver.tap(Point{200, 100 + 44 * 5 + 20});
    EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect 5"}));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // A drag is not a tap.
    rows->log.clear();
    rows->refuseSelection = false;
    driver.drag(Point{200, 400}, Point{200, 300});
    EXPECT_TRUE(rows->log.empty());
}

TEST_F(TableFixture, DeletingInEditingModeCommitsTheRightRowAndTheRowGoes)
{
    table->setEditing(true, false);
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(2, 0));
    ASSERT_TRUE(cell->editingControl());
    EXPECT_FALSE(cell->reorderControl()) << "rows that cannot move have no reorder control";
    ASSERT_TRUE(driver.tap(cell->editingControl()));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle(), "Hide");
    EXPECT_TRUE(rows->commits.empty());

    ASSERT_TRUE(driver.tap(cell->deleteConfirmationButton()));
    ASSERT_EQ(rows->commits.size(), 1u);
    EXPECT_EQ(rows->commits[0], IndexPath::forRow(2, 0));
    EXPECT_EQ(table->numberOfRowsInSection(0), 99);
    driver.finishAnimations();
    EXPECT_FALSE(cell->superview() == table.get() && HeadlessDriver::isVisible(*cell) &&
                 cell->textLabel()->text() == "Row 2");
    auto texts = visibleTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Row 2"), 0);
    EXPECT_EQ(texts[2], "Row 3");
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0))->frame().origin.y, 88);
}

TEST_F(TableFixture, SwipingARowOpensItsDeleteButtonOutsideEditing)
{
    const Float y = 100 + 44 * 4 + 22;
    driver.drag(Point{380, y}, Point{200, y});
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(4, 0));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(table->contentOffset().y, 0) << "the swipe did not scroll";
    EXPECT_EQ(rows->log, (std::vector<std::string>{"willBeginEditing 4"}));

    // A touch elsewhere closes it without deleting.
    driver.tap(Point{200, 140});
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(rows->commits.empty());
    EXPECT_EQ(rows->log.back(), "didEndEditing 4");

    driver.drag(Point{380, y}, Point{200, y});
    ASSERT_TRUE(driver.tap(cell->deleteConfirmationButton()));
    ASSERT_EQ(rows->commits.size(), 1u);
    EXPECT_EQ(rows->commits[0], IndexPath::forRow(4, 0));
}

TEST_F(TableFixture, DraggingTheReorderControlMovesTheRow)
{
    rows->canMove = true;
    table->setEditing(true, true);
    driver.finishAnimations();
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell->reorderControl());
    const Point start = driver.centerOf(*cell->reorderControl());
    driver.drag(start, Point{start.x, start.y + 3 * 44}, 6);
    ASSERT_EQ(rows->moves.size(), 1u);
    EXPECT_EQ(rows->moves[0].first, IndexPath::forRow(1, 0));
    EXPECT_EQ(rows->moves[0].second, IndexPath::forRow(4, 0));
    driver.finishAnimations();
    auto texts = visibleTexts();
    EXPECT_EQ(texts[1], "Row 2");
    EXPECT_EQ(texts[4], "Row 1");
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(4, 0)).get(), cell.get());
    EXPECT_EQ(cell->frame().origin.y, 4 * 44);
}

TEST_F(TableFixture, InconsistentDeletionReloadsInsteadOfCorrupting)
{
    // The data source forgot to remove the row from its data.
    table->deleteRowsAtIndexPaths({IndexPath::forRow(0, 0)}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 100);
    EXPECT_EQ(visibleTexts().front(), "Row 0");
    table->deleteRowsAtIndexPaths({IndexPath::forRow(500, 0)}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 100);
}

TEST(TableViewCell, StylesAndAccessoriesAreLaidOutSideBySide)
{
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "OptionsMaximumResolutionsID");
    cell->setFrame(Rect(0, 0, 320, 44));
    cell->textLabel()->setText("Preview Quality");
    cell->detailTextLabel()->setText("Normal");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->layoutIfNeeded();
    EXPECT_LT(cell->textLabel()->frame().maxX(), cell->detailTextLabel()->frame().minX());
    EXPECT_LE(cell->contentView()->frame().maxX(), 320 - TableViewCell::kAccessoryWidth);

    auto plain = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "x");
    EXPECT_EQ(plain->detailTextLabel(), nullptr);
    auto sw = std::make_shared<View>(Rect(0, 0, 79, 27));
    plain->setAccessoryView(sw);
    plain->layoutIfNeeded();
    EXPECT_EQ(sw->superview(), plain.get());
    EXPECT_EQ(sw->frame().maxX(), 310);
}

// Reused cells swap the views they show, as a list of switches does when it
// reloads: a cell giving up a view that another cell took since must leave
// it where it is.
TEST(TableViewCell, AnAccessoryViewHandedOnStaysWithTheCellThatTookIt)
{
    auto first = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "switch");
    auto second = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "switch");
    auto one = std::make_shared<View>(Rect(0, 0, 79, 27));
    auto two = std::make_shared<View>(Rect(0, 0, 79, 27));
    first->setAccessoryView(one);
    second->setAccessoryView(two);

    first->setAccessoryView(two);
    second->setAccessoryView(one);
    EXPECT_EQ(two->superview(), first.get());
    EXPECT_EQ(one->superview(), second.get());
    EXPECT_EQ(first->accessoryView(), two.get());
    EXPECT_EQ(second->accessoryView(), one.get());

    // Given its own view again, a cell keeps showing it.
    first->setAccessoryView(two);
    EXPECT_EQ(two->superview(), first.get());
}

TEST_F(TableFixture, ScrollToRowPositions)
{
    table->scrollToRowAtIndexPath(IndexPath::forRow(50, 0), TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 2200);
    table->scrollToRowAtIndexPath(IndexPath::forRow(50, 0), TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y, 2200 + 44 - 440);
    table->scrollToRowAtIndexPath(IndexPath::forRow(99, 0), TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 4400 - 440) << "clamped to the end";
    table->scrollToRowAtIndexPath(IndexPath::forRow(0, 0), TableViewScrollPosition::Top, true);
    driver.advance(0.1);
    EXPECT_GT(table->contentOffset().y, 0);
    driver.advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), IndexPath::forRow(0, 0));
}

TEST_F(TableFixture, SectionHeaderAndFooterHeightsComeFromTheDelegateWhenItGivesThem)
{
    // Two sections of two rows, titled; the delegate sizes what it chooses.
    struct Titled : Rows {
        Titled() : Rows(2) {}
        int numberOfSectionsInTableView(TableView&) override { return 2; }
        std::string tableViewTitleForHeaderInSection(TableView&, int section) override
        {
            return section == 0 ? "Realm" : "";
        }
        std::string tableViewTitleForFooterInSection(TableView&, int section) override
        {
            return section == 1 ? "Footer" : "";
        }
        std::optional<Float> tableViewHeightForHeaderInSection(TableView&, int section) override
        {
            return section == 0 ? std::optional<Float>(54) : std::nullopt;
        }
        std::optional<Float> tableViewHeightForFooterInSection(TableView&, int section) override
        {
            return section == 0 ? std::optional<Float>(0) : std::nullopt;
        }
    };
    auto own = [&](const std::shared_ptr<Rows>& source) {
        auto grouped = std::make_shared<TableView>(Rect(0, 0, 320, 440), TableViewStyle::Grouped);
        grouped->setDataSource(source);
        grouped->setDelegate(source);
        driver.window().addSubview(grouped);
        driver.window().layoutIfNeeded();
        return grouped;
    };
    struct Untouched : Titled {
        std::optional<Float> tableViewHeightForHeaderInSection(TableView&, int) override { return std::nullopt; }
        std::optional<Float> tableViewHeightForFooterInSection(TableView&, int) override { return std::nullopt; }
    };
    auto sized = own(std::make_shared<Titled>());
    auto plain = own(std::make_shared<Untouched>());

    EXPECT_EQ(sized->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).minY(), 54) << "the header's height as asked";
    const Float sectionOneStart = sized->rectForSection(1).minY();
    EXPECT_EQ(sectionOneStart, 54 + 2 * TableView::kDefaultRowHeight) << "a footer of 0 takes no room";
    // What the delegate leaves alone keeps the table's own height.
    const Float ownHeader =
        plain->rectForRowAtIndexPath(IndexPath::forRow(0, 1)).minY() - plain->rectForSection(1).minY();
    EXPECT_EQ(sized->rectForRowAtIndexPath(IndexPath::forRow(0, 1)).minY() - sectionOneStart, ownHeader);
    EXPECT_EQ(sized->contentSize().height - sized->rectForRowAtIndexPath(IndexPath::forRow(1, 1)).maxY(),
              plain->contentSize().height - plain->rectForRowAtIndexPath(IndexPath::forRow(1, 1)).maxY());
}
