#include "ImageEditorViewController/ToolSelectViewController/ToolSelectViewController.h"
#include "ImageEditorViewController/ToolSelectViewController/CustomCellBackgroundView.h"
#include "ImageEditorViewController/ToolSelectViewController/ToolSelectCell.h"

#include "support/ScreenTest.h"

#include "uikit/TabBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingPickerDelegate : public ToolSelectViewControllerDelegate {
public:
    void tool_select_view_controller_tool_did_selected(ToolSelectViewController& /*picker*/,
                                                       int32_t identifier) override
    {
        chosen.push_back(identifier);
    }
    void tool_select_view_controller_on_cancel(ToolSelectViewController& /*picker*/) override { ++cancels; }
    std::vector<int32_t> chosen;
    int cancels = 0;
};

class ToolSelectTest : public testing_support::ScreenTest {
protected:
    std::shared_ptr<ToolSelectViewController> showPicker()
    {
        auto picker = ToolSelectViewController::create();
        picker->setDelegate(delegate);
        picker->add_tool_with_name("Rotate", 0, 1);
        picker->add_tool_with_name("Crop", 0, 2);
        picker->add_tool_with_name("Paint", 0, 20);
        picker->add_tool_with_name("Gamma", 1, 7);
        return show(picker);
    }

    // Taps the middle of a row of the tab shown now.
    void tapRow(ToolSelectTabViewController& tab, int row)
    {
        ui::TableView& table = *tab.table_view();
        const gfx::Rect inWindow =
            table.convertRectToView(table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)), nullptr);
        driver.tap(gfx::Point{inWindow.midX(), inWindow.midY()});
        settle();
    }

    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
};

struct RowKind {
    std::string reuseIdentifier;
    int32_t position;
    bool operator==(const RowKind&) const = default;
};

std::vector<RowKind> rowKinds(ToolSelectTabViewController& tab)
{
    tab.view();
    std::vector<RowKind> kinds;
    ui::TableView& table = *tab.table_view();
    for (int row = 0; row < tab.tableViewNumberOfRowsInSection(table, 0); ++row) {
        auto cell = tab.tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(row, 0));
        auto* background = dynamic_cast<CustomCellBackgroundView*>(cell->backgroundView());
        kinds.push_back({cell->reuseIdentifier(), background ? background->position() : -1});
    }
    return kinds;
}

}  // namespace

// A row's cell and its rounded background follow its place in the list.
TEST_F(ToolSelectTest, RowsTakeTheCellKindOfTheirPlace)
{
    const RowKind single{"ToolSelectCellIdentifierSingle", 3}, top{"ToolSelectCellIdentifierTop", 0},
        middle{"ToolSelectCellIdentifierMiddle", 1}, bottom{"ToolSelectCellIdentifierBottom", 2};
    struct Case {
        int entries;
        std::vector<RowKind> kinds;
    } cases[] = {
        {1, {single}},
        {2, {top, bottom}},
        {3, {top, middle, bottom}},
        {4, {top, middle, middle, bottom}},
    };
    for (const Case& c : cases) {
        auto tab = std::make_shared<ToolSelectTabViewController>();
        for (int i = 0; i < c.entries; ++i)
            tab->add_tool_with_name("Tool " + std::to_string(i), i);
        EXPECT_EQ(rowKinds(*tab), c.kinds) << c.entries << " entries";
    }
}

TEST_F(ToolSelectTest, EntriesKeepTheirNameAndIdentifierInOrder)
{
    auto tab = std::make_shared<ToolSelectTabViewController>();
    tab->add_tool_with_name("Crop", 2);
    tab->add_tool_with_name("Paint", 20);
    ASSERT_EQ(tab->m_tools().count(), 2u);
    EXPECT_EQ(tab->m_tools()[1]["name"].string(), "Paint");
    EXPECT_EQ(tab->m_tools()[1]["id"].integerValue(), 20);
    tab->view();
    auto cell = std::dynamic_pointer_cast<ToolSelectCell>(
        tab->tableViewCellForRowAtIndexPath(*tab->table_view(), ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cell_text(), "Crop");
    EXPECT_EQ(cell->textLabel()->textColor(), gfx::Color::white());
    EXPECT_EQ(tab->tableViewHeightForHeaderInSection(*tab->table_view(), 0).value_or(0), 40);
    EXPECT_EQ(tab->table_view()->separatorColor(), gfx::Color::white());
}

TEST_F(ToolSelectTest, CategoriesPickTheTabAndOthersAddNothing)
{
    auto picker = ToolSelectViewController::create();
    picker->add_tool_with_name("Rotate", 0, 1);
    picker->add_tool_with_name("Gamma", 1, 7);
    picker->add_tool_with_name("Nowhere", 2, 9);
    picker->add_tool_with_name("Nowhere", -1, 9);
    EXPECT_EQ(picker->tools_vc()->m_tools().count(), 1u);
    EXPECT_EQ(picker->effects_vc()->m_tools().count(), 1u);
    EXPECT_EQ(picker->tools_vc()->title(), "Tools");
    EXPECT_EQ(picker->effects_vc()->title(), "Effects");
    ASSERT_EQ(picker->m_controllers().size(), 2u);
    EXPECT_EQ(picker->m_controllers()[0], picker->tools_vc());
}

// The heading names what to pick only once the user switches tabs; a switch
// in code leaves the interface's text.
TEST_F(ToolSelectTest, TheHeadingChangesOnlyOnTheUsersTabSwitch)
{
    auto picker = showPicker();
    EXPECT_EQ(picker->tools_vc()->lbl_title()->text(), "Select");
    picker->tab_bar_controller()->setSelectedIndex(1);
    settle();
    EXPECT_EQ(picker->effects_vc()->lbl_title()->text(), "Select");

    ASSERT_TRUE(tapTitled("Tools"));
    EXPECT_EQ(picker->tools_vc()->lbl_title()->text(), "Select Tool");
    ASSERT_TRUE(tapTitled("Effects"));
    EXPECT_EQ(picker->effects_vc()->lbl_title()->text(), "Select Effect");
    EXPECT_EQ(picker->tools_vc()->lbl_title()->text(), "Select Tool");
}

TEST_F(ToolSelectTest, ATapSendsTheEntrysIdentifierAndCancelTellsTheDelegate)
{
    auto picker = showPicker();
    tapRow(*picker->tools_vc(), 2);
    EXPECT_EQ(delegate->chosen, (std::vector<int32_t>{20}));

    ASSERT_TRUE(tapTitled("Effects"));
    tapRow(*picker->effects_vc(), 0);
    EXPECT_EQ(delegate->chosen, (std::vector<int32_t>{20, 7}));

    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegate->cancels, 1);
}

// The drawing view covers the cell less one point of height, leaving the
// separator line visible, and hands its drawing to the cell.
TEST_F(ToolSelectTest, TheFastCellsDrawingViewFollowsTheCell)
{
    struct CountingCell : ABTableViewCell {
        using ABTableViewCell::ABTableViewCell;
        void drawContentView(const gfx::Rect& /*rect*/) override { ++draws; }
        int draws = 0;
    };
    auto cell = std::make_shared<CountingCell>(ui::TableViewCellStyle::Default, "Fast");
    cell->setFrame(gfx::Rect(0, 0, 200, 44));
    EXPECT_EQ(cell->drawingContentView()->frame(), gfx::Rect(0, 0, 200, 43));
    EXPECT_FALSE(cell->drawingContentView()->isOpaque());
    EXPECT_EQ(cell->drawingContentView()->superview(), cell.get());

    driver.window().addSubview(cell);
    driver.render();
    const int drawn = cell->draws;
    EXPECT_GE(drawn, 1);
    cell->setNeedsDisplay();
    driver.render();
    EXPECT_EQ(cell->draws, drawn + 1);
}
