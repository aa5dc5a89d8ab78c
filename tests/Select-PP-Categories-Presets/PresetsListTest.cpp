#include "BrowserTestSupport.h"

#include "Select-PP-Categories-Presets/PresetsListVC.h"
#include "Select-PP-Categories-Presets/SelectPresetCell.h"

#include "uikit/AlertView.h"

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"

namespace {

using browser_test::BrowserTest;
using presets_test::entryNamed;
using Tab = SelectPostProcessVC::Tab;

class PresetsListTest : public BrowserTest {
protected:
    std::shared_ptr<CustomPreset> addPreset(const std::string& name, size_t entries, bool withPreview = true)
    {
        fnd::Value::Array stack(entries, entryNamed("Sepia"));
        auto preset = CustomPreset::initWithPPStackArray(stack, name);
        if (withPreview) {
            EXPECT_TRUE(preset->setPreviewImage(browser_test::solidImage(188, 188, 200, 40, 40)));
        }
        manager().addPreset(preset);
        return preset;
    }
    static CustomPresetsManager& manager() { return CustomPresetsManager::sharedCustomPresetsManager(); }

    PresetsListVC& openPresets()
    {
        openBrowser(Tab::kPresetsTab);
        return *visible<PresetsListVC>();
    }
    SelectPresetCell& cellAt(PresetsListVC& list, int row)
    {
        return browser_test::cellAt<SelectPresetCell>(*list.table_view(), row);
    }
    std::vector<std::string> shownNames(PresetsListVC& list)
    {
        std::vector<std::string> names;
        for (int row = 0; row < list.table_view()->numberOfRowsInSection(0); ++row)
            names.push_back(cellAt(list, row).pp_name()->text());
        return names;
    }
};

TEST_F(PresetsListTest, RowsShowEachPresetsNameCountAndPreview)
{
    PresetsListVC& empty = openPresets();
    EXPECT_EQ(empty.table_view()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(empty.help_label()->isHidden());

    auto warm = addPreset("Warm", 3);
    addPreset("Cold", 1);
    PresetsListVC& list = openPresets();
    EXPECT_EQ(list.table_view()->rowHeight(), 141);
    EXPECT_EQ(list.table_view()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(list.help_label()->isHidden());
    SelectPresetCell& cell = cellAt(list, 0);
    EXPECT_EQ(cell.pp_name()->text(), "Warm");
    EXPECT_EQ(cell.effectsCountLabel()->text(), "x3");
    ASSERT_TRUE(cell.img_view()->image());
    EXPECT_EQ(cell.img_view()->image()->size(), (ui::Size{188, 188}));

    warm->setName(std::make_shared<const std::string>("Sunset"));
    EXPECT_EQ(cell.pp_name()->text(), "Sunset");
    EXPECT_TRUE(warm->setPreviewImage(browser_test::solidImage(94, 94, 0, 0, 255)));
    EXPECT_EQ(cell.img_view()->image()->size(), (ui::Size{94, 94}));
}

TEST_F(PresetsListTest, ChoosingAPresetAnnouncesItAndPreviewsItOnTheNextTurn)
{
    addPreset("Warm", 2);
    int announcements = 0;
    bool carriedInformation = false;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessesPresetsCellNeedDeselectAll, nullptr, [&](const fnd::Notification& n) {
            ++announcements;
            carriedInformation = !n.userInfo().isNull() || n.userObject<PostProcess>(kPostProcessFilter);
        });
    PresetsListVC& list = openPresets();
    ASSERT_TRUE(list.tableViewWillSelectRowAtIndexPath(*list.table_view(), ui::IndexPath::forRow(0, 0)));
    EXPECT_EQ(announcements, 1);
    EXPECT_FALSE(carriedInformation);
    EXPECT_TRUE(owner->calls.empty());
    driver.runUntilIdle();
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"on_selected_preset Warm"}));

    // A list destroyed before the next turn calls nothing.
    owner->calls.clear();
    list.tableViewWillSelectRowAtIndexPath(*list.table_view(), ui::IndexPath::forRow(0, 0));
    driver.setRootViewController(std::make_shared<ui::ViewController>());
    browser.reset();
    driver.runUntilIdle();
    EXPECT_TRUE(owner->calls.empty());
}

TEST_F(PresetsListTest, DeletingBySwipeTakesThePresetItsPreviewAndItsRow)
{
    auto warm = addPreset("Warm", 2);
    addPreset("Cold", 1);
    const std::string preview = presets_test::libraryFile(*warm->previewImageName());
    ASSERT_TRUE(fnd::FileManager::fileExists(preview));
    PresetsListVC& list = openPresets();
    SelectPresetCell& cell = cellAt(list, 0);
    const ui::Point centre = driver.centerOf(cell);
    driver.drag(centre, {centre.x - 150, centre.y});
    ASSERT_TRUE(cell.showingDeleteConfirmation());
    EXPECT_EQ(cell.deleteConfirmationButton()->currentTitle(), "Delete");
    ASSERT_TRUE(driver.tap(cell.deleteConfirmationButton()));
    settle();
    EXPECT_EQ(manager().presetsCount(), 1u);
    EXPECT_FALSE(fnd::FileManager::fileExists(preview));
    EXPECT_EQ(shownNames(list), (std::vector<std::string>{"Cold"}));
}

TEST_F(PresetsListTest, AMoveReordersTheSavedList)
{
    for (const char* name : {"A", "B", "C"})
        addPreset(name, 1, false);
    PresetsListVC& list = openPresets();
    list.tableViewMoveRowAtIndexPath(*list.table_view(), ui::IndexPath::forRow(2, 0), ui::IndexPath::forRow(0, 0));
    CustomPresetsManager::resetSharedForTesting();
    std::vector<std::string> saved;
    for (const auto& preset : manager().presets())
        saved.push_back(*preset->name());
    EXPECT_EQ(saved, (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(PresetsListTest, TheCellsAlertAnswerDeletesOnlyAboveTheFirstButton)
{
    addPreset("Warm", 1, false);
    addPreset("Cold", 1, false);
    PresetsListVC& list = openPresets();
    SelectPresetCell& cell = cellAt(list, 0);
    auto alert = ui::AlertView::create("Delete Preset", "", {}, "Cancel", {"Yes"});
    cell.alertViewClickedButtonAtIndex(*alert, 0);
    EXPECT_EQ(manager().presetsCount(), 2u);
    cell.alertViewClickedButtonAtIndex(*alert, 1);
    EXPECT_EQ(manager().presetsCount(), 1u);
    settle();
    EXPECT_EQ(shownNames(list), (std::vector<std::string>{"Cold"}));
}

TEST_F(PresetsListTest, CellsFollowOnlyThePresetTheyShowAndStopWhenGone)
{
    // What replaces the browser on screen at the end, counted from the start.
    auto placeholder = std::make_shared<ui::ViewController>();
    // A browser shown and gone once first, so that what the process sets up
    // on first use (and keeps) is counted in `before`.
    openPresets();
    driver.setRootViewController(placeholder);
    browser.reset();
    settle();
    const size_t before = fnd::NotificationCenter::defaultCenter().observerCount();
    auto warm = addPreset("Warm", 1, false);
    auto cold = addPreset("Cold", 1, false);
    PresetsListVC& list = openPresets();
    EXPECT_GT(fnd::NotificationCenter::defaultCenter().observerCount(), before);

    list.tableViewCommitEditingStyle(*list.table_view(), ui::TableViewCellEditingStyle::Delete,
                                     ui::IndexPath::forRow(0, 0));
    settle();
    ASSERT_EQ(shownNames(list), (std::vector<std::string>{"Cold"}));
    // The deleted preset is still alive here; its changes reach no cell.
    warm->setName(std::make_shared<const std::string>("Deleted"));
    cold->setName(std::make_shared<const std::string>("Frost"));
    EXPECT_EQ(shownNames(list), (std::vector<std::string>{"Frost"}));

    driver.setRootViewController(placeholder);
    browser.reset();
    settle();
    EXPECT_EQ(fnd::NotificationCenter::defaultCenter().observerCount(), before);
    cold->setName(std::make_shared<const std::string>("After"));  // reaches no freed cell
}

TEST_F(PresetsListTest, EditAndShareButtonsHandThePresetToTheOwner)
{
    addPreset("Warm", 1, false);
    SelectPresetCell& cell = cellAt(openPresets(), 0);
    ASSERT_TRUE(driver.tap(cell.btnEdit()));
    ASSERT_TRUE(driver.tap(cell.btnShare()));
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"showModifiyPreset Warm", "beginPresetSharingWithCode Warm"}));
}

}  // namespace
