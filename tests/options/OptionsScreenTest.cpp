#include "OptionsScreenTest.h"

#include "ToolTipsManager/ToolTipsManager.h"

#include "uikit/ActionSheet.h"
#include "uikit/Switch.h"

#include <cmath>
#include <set>

namespace {

using options_test::OptionsScreenTest;
using testing_support::writeSettingsFile;

TEST_F(OptionsScreenTest, DoneWritesTheNineOptionsAndTellsTheOwner)
{
    defaults().setBool(false, OptionsViewControllerShakeKey);
    defaults().setBool(true, OptionsViewControllerStartAppWithKey);
    defaults().setBool(true, OptionsViewControllerAmazingFactsKey);
    defaults().setInteger(5, OptionsViewControllerResolutionKey);
    open();
    auto* brushOutline = dynamic_cast<ui::Switch*>(cellFor(OptionsViewControllerShowBrushOutlineKey)->accessoryView());
    ASSERT_TRUE(brushOutline);
    driver.tap(brushOutline);
    EXPECT_TRUE(brushOutline->isOn());
    EXPECT_FALSE(defaults().boolForKey(OptionsViewControllerShowBrushOutlineKey)) << "written before Done";

    ASSERT_TRUE(tapShown("Done"));
    EXPECT_EQ(owner->calls, std::vector<std::string>{"done"});
    std::set<std::string> written;
    for (const auto& entry : defaults().dictionaryRepresentation())
        written.insert(entry.first);
    EXPECT_EQ(
        written,
        (std::set<std::string>{"display_amazing_facts", "shake_option_enabled", "start_app_with", "resolution",
                               "preview_option_quality", "OptionsViewControllerShowSqareCropKey",
                               "OptionsViewControllerShowBrushOutlineKey", "OptionsViewControllerShowDrawingPreviewKey",
                               "OptionsViewControllerSaveImageLocationKey"}));
    EXPECT_TRUE(defaults().boolForKey(OptionsViewControllerShowBrushOutlineKey));
    EXPECT_TRUE(defaults().boolForKey(OptionsViewControllerAmazingFactsKey));
    EXPECT_FALSE(defaults().boolForKey(OptionsViewControllerShakeKey)) << "a row-less option kept its value";
    EXPECT_FALSE(defaults().boolForKey(OptionsViewControllerSaveImageLocationKey));
    EXPECT_TRUE(defaults().objectForKey(OptionsViewControllerStartAppWithKey).isBool());
    EXPECT_TRUE(defaults().boolForKey(OptionsViewControllerStartAppWithKey));
    const fnd::Value resolution = defaults().objectForKey(OptionsViewControllerResolutionKey);
    EXPECT_TRUE(resolution.isInteger());
    EXPECT_EQ(resolution.integerValue(), 5) << "a row-less option kept its value";
    const fnd::Value quality = defaults().objectForKey(OptionsViewControllerPreviewOptionQualityKey);
    EXPECT_TRUE(quality.isReal());
    EXPECT_EQ(quality.doubleValue(), 0.0);

    // Synchronized: a restart reads the same.
    fnd::UserDefaults::resetStandardForTesting();
    EXPECT_TRUE(defaults().boolForKey(OptionsViewControllerShowBrushOutlineKey));
}

TEST_F(OptionsScreenTest, CancelWritesNothing)
{
    open();
    driver.tap(cellFor(OptionsViewControllerSaveImageLocationKey)->accessoryView());
    options->setPreviewQuality(2);
    ASSERT_TRUE(tapShown("Cancel"));
    EXPECT_EQ(owner->calls, std::vector<std::string>{"cancel"});
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
}

TEST_F(OptionsScreenTest, ResolutionsFollowTheDeviceTable)
{
    struct Case {
        const char* machine;
        unsigned count;
        unsigned defaultIndex;
        const char* lastTitle;
    };
    const Case cases[] = {
        {"iPhone1,2", 5, 3, "1600"}, {"iPod3,1", 6, 4, "2048"}, {"iPad2,1", 8, 4, "3072"},
        {"iPad1,1", 7, 4, "2592"},   {"iPad3,1", 7, 4, "2592"}, {"x86_64", 7, 4, "2592"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        writeSettingsFile(std::string("device_machine = ") + c.machine + "\n");
        auto screen = std::make_shared<OptionsViewController>();
        screen->view();
        EXPECT_EQ(screen->resolutionsCount(), c.count);
        EXPECT_EQ(screen->maxResolutionIndexForCurrentDevice(), c.count - 1);
        EXPECT_EQ(screen->defaultResolutionIndex(), c.defaultIndex);
        EXPECT_EQ(screen->titleForResolutionIndex(c.count - 1), c.lastTitle);
        screen->on_done_touched();
        EXPECT_EQ(defaults().integerForKey(OptionsViewControllerResolutionKey), c.defaultIndex);
        defaults().removeObjectForKey(OptionsViewControllerResolutionKey);
    }
}

TEST_F(OptionsScreenTest, DamagedStoredChoicesReadAsTheNearestSoundValue)
{
    struct Case {
        const char* name;
        fnd::Value stored;
        unsigned expected;
    };
    const Case qualities[] = {{"7", fnd::Value(int64_t{7}), 2},
                              {"-1", fnd::Value(int64_t{-1}), 2},
                              {"1.0", fnd::Value(1.0), 1},
                              {"text", fnd::Value("High"), 0}};
    for (const Case& c : qualities) {
        SCOPED_TRACE(std::string("quality ") + c.name);
        defaults().setObject(c.stored, OptionsViewControllerPreviewOptionQualityKey);
        auto screen = std::make_shared<OptionsViewController>();
        screen->view();
        EXPECT_EQ(screen->previewQuality(), c.expected);
    }
    const Case resolutions[] = {{"42", fnd::Value(int64_t{42}), 6},
                                {"-3", fnd::Value(int64_t{-3}), 0},
                                {"text", fnd::Value("big"), 4},
                                {"5", fnd::Value(int64_t{5}), 5}};
    for (const Case& c : resolutions) {
        SCOPED_TRACE(std::string("resolution ") + c.name);
        defaults().setObject(c.stored, OptionsViewControllerResolutionKey);
        auto screen = std::make_shared<OptionsViewController>();
        screen->view();
        EXPECT_EQ(screen->resolutionIndex(), c.expected);
    }

    // A quality of 7 shows as "High" and Done writes it back as 2.
    defaults().setInteger(7, OptionsViewControllerPreviewOptionQualityKey);
    open();
    EXPECT_EQ(detailOf(OptionsViewControllerPreviewOptionQualityKey), "High");
    ASSERT_TRUE(tapShown("Done"));
    EXPECT_EQ(defaults().objectForKey(OptionsViewControllerPreviewOptionQualityKey), fnd::Value(2.0));
}

TEST_F(OptionsScreenTest, TableShowsSevenSettingsAndTheResetRow)
{
    open();
    auto& table = *options->optionsTableView();
    ASSERT_EQ(options->numberOfSectionsInTableView(table), 2);
    EXPECT_EQ(options->tableViewNumberOfRowsInSection(table, 0), 7);
    EXPECT_EQ(options->tableViewNumberOfRowsInSection(table, 1), 1);
    for (std::string_view rowless :
         {OptionsViewControllerResolutionKey, OptionsViewControllerStartAppWithKey, OptionsViewControllerShakeKey})
        EXPECT_FALSE(OptionsViewController::indexPathForOptionKey(rowless)) << rowless;
    for (const char* title : {"Preview Quality", "Hidden Effects", "Amazing Facts", "Square Crop", "Brush Outline",
                              "Drawing Preview", "Location Info", "Reset All Settings"})
        EXPECT_TRUE(driver.findByTitle(title)) << title;
    EXPECT_EQ(cellFor(OptionsViewControllerPreviewOptionQualityKey)->style(), ui::TableViewCellStyle::Value1);
    EXPECT_EQ(cellFor(OptionsViewControllerAmazingFactsKey)->selectionStyle(), ui::TableViewCellSelectionStyle::None);
}

TEST_F(OptionsScreenTest, TurnsWithTheDeviceInLandscapeOnly)
{
    open();
    using ui::InterfaceOrientation;
    for (auto [orientation, allowed] :
         {std::pair{InterfaceOrientation::LandscapeLeft, true}, std::pair{InterfaceOrientation::LandscapeRight, true},
          std::pair{InterfaceOrientation::Portrait, false}, std::pair{InterfaceOrientation::PortraitUpsideDown, false}})
        EXPECT_EQ(options->shouldAutorotateToInterfaceOrientation(orientation), allowed)
            << static_cast<int>(orientation);
}

TEST_F(OptionsScreenTest, QualityChosenInTheListIsStoredAsAFloat)
{
    open();
    ASSERT_TRUE(tapShown("Preview Quality"));
    auto* list = dynamic_cast<ResolutionViewController*>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titleLabel()->text(), "Preview Quality");
    EXPECT_NE(list->tableViewTitleForFooterInSection(*list->tableView(), 0).find("Low preview quality"),
              std::string::npos);
    auto row = [&](int r) { return list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)); };
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(*list->tableView(), 0), 3);
    EXPECT_EQ(row(0)->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);

    ASSERT_TRUE(tapShown("High"));
    EXPECT_EQ(row(0)->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(row(2)->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    ASSERT_TRUE(tapShown("Back"));
    EXPECT_EQ(navigation->topViewController(), options.get());
    EXPECT_EQ(detailOf(OptionsViewControllerPreviewOptionQualityKey), "High");

    ASSERT_TRUE(tapShown("Done"));
    EXPECT_EQ(defaults().objectForKey(OptionsViewControllerPreviewOptionQualityKey), fnd::Value(2.0f));
    auto reread = std::make_shared<OptionsViewController>();
    reread->loadOptions();
    EXPECT_EQ(reread->previewQuality(), 2u);
}

// The resolution, start-mode and shake rows have forms the table never shows;
// the choice list serves them in its other two modes.
TEST_F(OptionsScreenTest, RowlessOptionsHaveTheirFormsAndListModes)
{
    defaults().setInteger(2, OptionsViewControllerResolutionKey);
    open();
    auto& table = *options->optionsTableView();
    auto resolution = options->cellForOptionKey(table, OptionsViewControllerResolutionKey);
    EXPECT_EQ(resolution->textLabel()->text(), "Maximum Resolution");
    EXPECT_EQ(resolution->detailTextLabel()->text(), "800");
    auto start = options->cellForOptionKey(table, OptionsViewControllerStartAppWithKey);
    EXPECT_EQ(start->textLabel()->text(), "Start App With");
    EXPECT_EQ(start->detailTextLabel()->text(), "Main Menu");
    auto shake = options->cellForOptionKey(table, OptionsViewControllerShakeKey);
    EXPECT_EQ(shake->textLabel()->text(), "Shake to Random");
    EXPECT_TRUE(dynamic_cast<ui::Switch*>(shake->accessoryView()));

    struct Case {
        std::string_view key;
        const char* title;
        int rows;
        bool footer;
        const char* choice;
    };
    for (const Case& c : {Case{OptionsViewControllerResolutionKey, "Maximum Resolution", 7, true, "2592"},
                          Case{OptionsViewControllerStartAppWithKey, "Start App With", 2, false, "Photo Library"}}) {
        SCOPED_TRACE(c.title);
        options->openChoiceForOptionKey(c.key);
        settle();
        auto* list = dynamic_cast<ResolutionViewController*>(navigation->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->titleLabel()->text(), c.title);
        EXPECT_EQ(list->tableViewNumberOfRowsInSection(*list->tableView(), 0), c.rows);
        EXPECT_EQ(!list->tableViewTitleForFooterInSection(*list->tableView(), 0).empty(), c.footer);
        ASSERT_TRUE(tapShown(c.choice));
        ASSERT_TRUE(tapShown("Back"));
    }
    EXPECT_EQ(options->resolutionIndex(), 6u);
    EXPECT_EQ(options->startAppIndex(), 1u);
}

class HiddenEffectsTest : public OptionsScreenTest {
protected:
    void hide(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            store().setHidden(true, name);
    }
    HiddenFiltersViewController* openHiddenList()
    {
        open();
        EXPECT_TRUE(tapShown("Hidden Effects"));
        return dynamic_cast<HiddenFiltersViewController*>(navigation->topViewController());
    }
};

TEST_F(HiddenEffectsTest, UncheckedEffectsAreShownAgainAfterDone)
{
    hide({"sepia", "Blur", "Glow", "aura", "Cross"});
    store().setHidden(false, "Visible");
    auto* list = openHiddenList();
    ASSERT_TRUE(list);
    EXPECT_EQ(options->hiddenFilters(), (std::vector<std::string>{"aura", "Blur", "Cross", "Glow", "sepia"}));
    ASSERT_TRUE(tapShown("Blur"));
    ASSERT_TRUE(tapShown("Glow"));
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0))->accessoryType(),
              ui::TableViewCellAccessoryType::None);
    EXPECT_TRUE(store().isHiddenForPPName("Blur")) << "stored before Done";
    ASSERT_TRUE(tapShown("Back"));
    EXPECT_EQ(detailOf(OptionsViewControllerHiddenFiltersKey), "3");

    ASSERT_TRUE(tapShown("Done"));
    for (const char* shown : {"Blur", "Glow"})
        EXPECT_FALSE(store().isHiddenForPPName(shown)) << shown;
    for (const char* hidden : {"aura", "Cross", "sepia"})
        EXPECT_TRUE(store().isHiddenForPPName(hidden)) << hidden;
    // The store was saved: a fresh store over the same defaults agrees.
    SortHidePostProcessSupportManager reread;
    EXPECT_FALSE(reread.isHiddenForPPName("Blur"));
}

TEST_F(HiddenEffectsTest, UncheckAllThenCancelKeepsEveryEffectHidden)
{
    hide({"One", "Two", "Three"});
    auto* list = openHiddenList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(tapShown("Uncheck"));
    EXPECT_EQ(list->uncheckButton()->title(), "Check");
    EXPECT_EQ(options->indexesOfFiltersWhichNeedSetVisible().size(), 3u);
    ASSERT_TRUE(tapShown("Check"));
    EXPECT_TRUE(options->indexesOfFiltersWhichNeedSetVisible().empty());
    ASSERT_TRUE(tapShown("Uncheck"));
    ASSERT_TRUE(tapShown("Back"));
    EXPECT_EQ(detailOf(OptionsViewControllerHiddenFiltersKey), "0");
    ASSERT_TRUE(tapShown("Cancel"));
    for (const char* name : {"One", "Two", "Three"})
        EXPECT_TRUE(store().isHiddenForPPName(name)) << name;
}

TEST_F(HiddenEffectsTest, ListHeightFollowsTheCountWithinTheScreen)
{
    struct Case {
        int hidden;
        ui::Float wanted;
    };
    for (const Case& c : {Case{0, 475}, Case{2, 475}, Case{20, 1030}}) {
        SCOPED_TRACE(c.hidden);
        store().resetToDefaults();
        for (int i = 0; i < c.hidden; ++i)
            store().setHidden(true, "Effect " + std::to_string(i));
        auto* list = openHiddenList();
        ASSERT_TRUE(list);
        // The list's own view is as high as the popover's content when it
        // loads, so 20 effects fill the popover rather than reach 1030.
        const ui::Float height = std::min(OptionsViewController::kPopoverSize.height, c.wanted);
        EXPECT_EQ(navigation->view()->frame().size.height, height);
        EXPECT_EQ(list->view()->frame().size.height, height) << "the size a popover takes from the shown list";
        EXPECT_EQ(list->uncheckButton()->isEnabled(), c.hidden > 0);
    }
}

TEST_F(OptionsScreenTest, ResetRestoresEverySettingAndKeepsTheScreenOpen)
{
    const std::vector<std::string_view> removed = {"sortedCategoriesCustom",
                                                   "user_id",
                                                   "screen_name",
                                                   "oauth_token",
                                                   "oauth_token_secret",
                                                   "oauth_token_authorized",
                                                   "Facebook_user_name",
                                                   "Facebook_user_uid"};
    for (std::string_view key : removed)
        defaults().setObject(fnd::Value("x"), key);
    defaults().setBool(false, OptionsViewControllerAmazingFactsKey);
    defaults().setInteger(0, OptionsViewControllerPreviewOptionQualityKey);
    defaults().setInteger(1, OptionsViewControllerResolutionKey);
    defaults().setObject(fnd::Value("kept"), "selected_tab");
    store().setHidden(true, "Sepia");
    open();

    // A touch outside the sheet, or any answer but its red button, resets nothing.
    ASSERT_TRUE(tapShown("Reset All Settings"));
    auto* sheet = dynamic_cast<ui::ActionSheet*>(driver.visibleAlert());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), OptionsViewController::kResetSheetTitle);
    driver.tap(ui::Point(2, 2));
    settle();
    EXPECT_FALSE(driver.visibleAlert());
    for (int other : {-1, 1})
        options->actionSheetClickedButtonAtIndex(*sheet, other);
    EXPECT_FALSE(defaults().boolForKey(OptionsViewControllerAmazingFactsKey));
    EXPECT_TRUE(owner->calls.empty());

    ASSERT_TRUE(tapShown("Reset All Settings"));
    sheet = dynamic_cast<ui::ActionSheet*>(driver.visibleAlert());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    ASSERT_TRUE(driver.pressAlertButton("Reset All Settings"));
    settle();

    EXPECT_EQ(owner->calls, (std::vector<std::string>{"resetFavorits", "resetParametrs"}));
    for (std::string_view key : removed)
        EXPECT_TRUE(defaults().objectForKey(key).isNull()) << key;
    for (std::string_view on : {OptionsViewControllerSaveImageLocationKey, OptionsViewControllerShowSqareCropKey,
                                OptionsViewControllerAmazingFactsKey, OptionsViewControllerShakeKey,
                                OptionsViewControllerEffectsParametersKey})
        EXPECT_EQ(defaults().objectForKey(on), fnd::Value(true)) << on;
    for (std::string_view off : {OptionsViewControllerShowDrawingPreviewKey, OptionsViewControllerShowBrushOutlineKey,
                                 OptionsViewControllerStartAppWithKey})
        EXPECT_EQ(defaults().objectForKey(off), fnd::Value(false)) << off;
    EXPECT_EQ(defaults().objectForKey(OptionsViewControllerResolutionKey), fnd::Value(int64_t{4}));
    EXPECT_EQ(defaults().objectForKey(OptionsViewControllerPreviewOptionQualityKey), fnd::Value(1.0f));
    EXPECT_EQ(defaults().objectForKey("selected_tab"), fnd::Value("kept"));
    EXPECT_FALSE(store().isHiddenForPPName("Sepia"));
    EXPECT_EQ(defaults().objectForKey(ToolTipsManager::kShowingToolTipsDictionaryKey), fnd::Value::Dictionary{})
        << "every hint shows again";

    // Still open, showing the reset values.
    EXPECT_EQ(navigation->topViewController(), options.get());
    EXPECT_EQ(detailOf(OptionsViewControllerPreviewOptionQualityKey), "Normal");
    EXPECT_EQ(detailOf(OptionsViewControllerHiddenFiltersKey), "0");
    EXPECT_TRUE(options->isSwitchOn(OptionsViewControllerAmazingFactsKey));
}

}  // namespace
