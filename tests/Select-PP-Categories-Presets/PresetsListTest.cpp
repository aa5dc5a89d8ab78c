#include "BrowserTestSupport.h"

#include "Select-PP-Categories-Presets/PresetsListVC.h"
#include "Select-PP-Categories-Presets/SelectPresetCell.h"

#include "uikit/AlertView.h"

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "graphics/Bitmap.h"

#include <algorithm>
#include <cstdlib>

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

// The row's name and count are drawn in colours that stand out from the row
// they lie on, in the plain and in the selected look.
TEST_F(PresetsListTest, NamesAndCountsStandOutFromTheirRow)
{
    addPreset("Warm", 3);
    PresetsListVC& list = openPresets();
    SelectPresetCell& cell = cellAt(list, 0);
    // How far apart two colours are, summed over the channels (0..765).
    const auto distance = [](uint32_t a, uint32_t b) {
        int sum = 0;
        for (int shift : {0, 8, 16})
            sum += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
        return sum;
    };
    // The most different pixel in the label's frame from the row's colour,
    // taken at an empty point of the row left of the label, on one picture
    // of the window.
    const auto contrast = [&](const ui::Label& label) {
        const gfx::ImageRef window = driver.render();
        const gfx::Bitmap& pixels = *window->bitmap();
        const ui::Float scale = window->scale();
        const auto at = [&](ui::Float x, ui::Float y) {
            const uint8_t* px = pixels.row(int(y * scale)) + size_t(x * scale) * 4;
            return gfx::alphaFirst(pixels.alphaInfo()) ? uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3]
                                                       : uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
        };
        const ui::Rect shown = label.convertRectToView(label.bounds(), nullptr);
        const uint32_t row = at(shown.minX() - 5, shown.minY() + 2);
        int most = 0;
        for (ui::Float y = shown.minY(); y < shown.maxY(); y += 1)
            for (ui::Float x = shown.minX(); x < shown.maxX(); x += 1)
                most = std::max(most, distance(at(x, y), row));
        return most;
    };
    driver.window().layoutIfNeeded();
    screenshot("plain");
    EXPECT_GT(contrast(*cell.pp_name()), 200) << "the name";
    EXPECT_GT(contrast(*cell.effectsCountLabel()), 150) << "the count";

    cell.setSelected(true, true);
    settle();
    screenshot("selected");
    for (const auto& label : cell.mainCellView()->subviews())
        if (auto* shown = dynamic_cast<ui::Label*>(label.get());
            shown && shown->alpha() > 0 && !shown->text().empty()) {
            EXPECT_GT(contrast(*shown), 150) << shown->text();
        }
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

// In edit mode a row's thumbnail stands whole right of the red minus, and
// the name stops before the reorder control, and before the Delete button the
// minus brings.
TEST_F(PresetsListTest, EditModeShowsTheWholeThumbnailBesideTheMinusAndTheNameBeforeTheControls)
{
    addPreset("Evening light over the old harbour", 2);
    PresetsListVC& list = openPresets();
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Edit list")));
    settle();
    SelectPresetCell& cell = cellAt(list, 0);
    ASSERT_TRUE(cell.isEditing());
    ASSERT_TRUE(cell.editingControl() && cell.reorderControl());
    const auto shown = [](const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
    const ui::Rect row = shown(cell);
    const ui::Rect thumbnail = shown(*cell.img_view());
    EXPECT_GE(thumbnail.minX(), shown(*cell.editingControl()).maxX()) << "the minus lies over the thumbnail";
    EXPECT_GE(thumbnail.minX(), row.minX());
    EXPECT_LE(thumbnail.maxX(), row.maxX());
    EXPECT_FALSE(shown(*cell.pp_name()).intersects(shown(*cell.reorderControl())));
    screenshot("editing");

    ASSERT_TRUE(driver.tap(cell.editingControl()));
    settle();
    ASSERT_TRUE(cell.showingDeleteConfirmation());
    EXPECT_FALSE(shown(*cell.pp_name()).intersects(shown(*cell.deleteConfirmationButton())));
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
