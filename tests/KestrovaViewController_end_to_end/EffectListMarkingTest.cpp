// The docked effect list keeps its place while effects are tried: it marks
// the effect the preview toolbar shows, however it was reached (a tap,
// Forward, the list's Random), shows its row clear of the toolbar, and marks
// no row once the toolbar is gone.

#include "MainScreenTest.h"

#include "ImageEditorViewController/FilterPreviewVC.h"
#include "PostProcess/PostProcess.h"
#include "Select-PP-Categories-Presets/PostProcessesListVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"

#include <algorithm>

namespace {

using kestrova_test::MainScreenTest;

class EffectListMarkingTest : public MainScreenTest {
protected:
    std::shared_ptr<KestrovaViewController> screenOnAllEffects()
    {
        auto c = showMainScreenWithPhoto(120, 80);
        EXPECT_TRUE(driver.tap(driver.findByAccessibilityLabel("All Effects")));
        settle();
        list = dynamic_cast<PostProcessesListVC*>(c->spp_vc()->visibleList());
        EXPECT_TRUE(list);
        return c;
    }

    // The rows the list marks: its selection and every visible cell drawn lit.
    std::vector<int> markedRows() const
    {
        std::vector<int> rows;
        ui::TableView& table = *list->table_view();
        if (const auto selected = table.indexPathForSelectedRow())
            rows.push_back(selected->row);
        for (const auto& cell : table.visibleCells()) {
            const auto row = table.indexPathForCell(cell.get());
            if (cell->isSelected() && row && std::find(rows.begin(), rows.end(), row->row) == rows.end())
                rows.push_back(row->row);
        }
        return rows;
    }
    int rowOf(const std::shared_ptr<PostProcess>& effect) const
    {
        const auto& effects = list->filters();
        return int(std::find(effects.begin(), effects.end(), effect) - effects.begin());
    }

    // The tried effect's row is the one marked, drawn lit, and shows whole
    // in the list above the preview toolbar.
    void expectTriedEffectMarkedAndShown(KestrovaViewController& c)
    {
        const int row = rowOf(c.selected_pp());
        ASSERT_LT(size_t(row), list->filters().size());
        EXPECT_EQ(markedRows(), std::vector<int>{row});
        ui::TableView& table = *list->table_view();
        const auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell) << "the row is not on screen";
        EXPECT_TRUE(cell->isSelected());
        const ui::Rect shown =
            table.convertRectToView(table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)), nullptr);
        const ui::Rect listShown = table.convertRectToView(table.bounds(), nullptr);
        const ui::View& toolbar = *c.filter_preview_vc()->view();
        const ui::Rect toolbarShown = toolbar.convertRectToView(toolbar.bounds(), nullptr);
        EXPECT_GE(shown.minY(), listShown.minY());
        EXPECT_LE(shown.maxY(), toolbarShown.minY()) << "the row lies under the toolbar";
    }

    PostProcessesListVC* list = nullptr;
};

TEST_F(EffectListMarkingTest, ForwardMovesTheMarkAndTheListFollowsPastTheToolbar)
{
    auto c = screenOnAllEffects();
    ASSERT_TRUE(list);
    ASSERT_TRUE(driver.tap(list->table_view()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)).get()));
    ASSERT_TRUE(waitForPreview(*c));
    settle();
    expectTriedEffectMarkedAndShown(*c);
    // Far enough down the list that its rows must scroll up from under the toolbar.
    for (int step = 3; step <= 9; ++step) {
        SCOPED_TRACE("forward to row " + std::to_string(step));
        ASSERT_TRUE(driver.tap(buttonIn(*c->filter_preview_vc()->view(), "Forward")));
        ASSERT_TRUE(waitForPreview(*c));
        settle();
        EXPECT_EQ(rowOf(c->selected_pp()), step);
        expectTriedEffectMarkedAndShown(*c);
    }
    screenshot("forward");
}

TEST_F(EffectListMarkingTest, TheListsRandomMarksAndShowsItsPick)
{
    auto c = screenOnAllEffects();
    ASSERT_TRUE(list);
    for (unsigned seed : {7u, 21u, 1234u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        c->setRandomEffectSeed(seed);
        ASSERT_TRUE(driver.tap(buttonIn(*list->view(), "Random")));
        ASSERT_TRUE(waitForPreview(*c));
        settle();
        expectTriedEffectMarkedAndShown(*c);
    }
    screenshot("random");
}

TEST_F(EffectListMarkingTest, NoRowStaysMarkedOnceThePreviewIsCancelled)
{
    struct Case {
        const char* how;
        std::function<void(KestrovaViewController&)> cancel;
    };
    const Case cases[] = {
        {"the toolbar's Cancel",
         [this](KestrovaViewController& c) {
             ASSERT_TRUE(driver.tap(buttonIn(*c.filter_preview_vc()->view(), "Cancel")));
         }},
        {"Escape", [this](KestrovaViewController&) { ASSERT_TRUE(driver.pressKey(ui::KeyPress{"Escape"})); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.how);
        SetUp();
        auto c = screenOnAllEffects();
        ASSERT_TRUE(list);
        ASSERT_TRUE(driver.tap(list->table_view()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).get()));
        ASSERT_TRUE(waitForPreview(*c));
        settle();
        ASSERT_EQ(markedRows(), std::vector<int>{1});
        test.cancel(*c);
        settle();
        EXPECT_FALSE(c->filter_preview_vc());
        EXPECT_TRUE(markedRows().empty());
        TearDown();
    }
}

}  // namespace
