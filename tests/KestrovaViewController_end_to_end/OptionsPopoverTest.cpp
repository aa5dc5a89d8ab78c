// The options popover of the main screen: where it opens, how it follows the
// screen its navigation shows, and what its Done and Cancel renew.

#include "PresetScreenTest.h"

#include "OptionsViewController/OptionsViewController.h"

#include "Select-PP-Categories-Presets/PostProcessesCategoriesListVC.h"
#include "Select-PP-Categories-Presets/PostProcessesListVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"
#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include "uikit/Switch.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"

#include <algorithm>

namespace {

using kestrova_test::makePreset;
using kestrova_test::PresetScreenTest;

constexpr std::string_view kInvertEffect = "Invert Image";

class OptionsPopoverTest : public PresetScreenTest {
protected:
    // A popover left open would outlive the case: later ones count them. The
    // hide and sort store is process-wide: a case that stops early must not
    // leave its hidden effects to the next.
    void TearDown() override
    {
        settle();
        for (const auto& popover : ui::PopoverController::visiblePopovers())
            popover->dismissPopoverAnimated(false);
        SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().resetToDefaults();
        PresetScreenTest::TearDown();
    }
    OptionsViewController& openOptions(KestrovaViewController& c)
    {
        c.show_options();
        settle();
        return *c.options_view_controller();
    }
    // The window lays its views out when it draws; a tap looks for its button
    // after a layout, as after a frame.
    void layOut() { driver.window().layoutIfNeeded(); }
    bool tapShown(const std::string& title)
    {
        layOut();
        return tapTitled(title);
    }
    // The Categories tab of a browser opened now from the browser button.
    std::vector<std::string> categoriesOfANewBrowser(KestrovaViewController& c)
    {
        c.on_btn_select_pp();
        settle();
        c.select_pp_button_vc()->selectCategories();
        auto* categories = dynamic_cast<PostProcessesCategoriesListVC*>(c.select_pp_button_vc()->visibleList());
        std::vector<std::string> shown = categories ? categories->list() : std::vector<std::string>{};
        c.on_btn_select_pp_cancel();
        settle();
        return shown;
    }
    // Counts the renders that end from now on.
    void countRenders()
    {
        m_renders = fnd::NotificationCenter::defaultCenter().observe(kPostProcessEndProcessNotification, nullptr,
                                                                     [this](const fnd::Notification&) { ++renders; });
    }
    int renders = 0;

private:
    fnd::ObservationToken m_renders;
};

TEST_F(OptionsPopoverTest, OpensUnderItsButtonAndTakesTheSizeOfTheShownScreen)
{
    auto c = showMainScreen();
    c->loadFromDocuments();
    settle();
    OptionsViewController& options = openOptions(*c);
    auto popover = c->photoPickerPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(ui::PopoverController::visiblePopovers().size(), 1u) << "the Documents list made way";
    // The arrow points at the Options button, low on the start view: the popover opens above it.
    const ui::View* button = driver.find([](const ui::View& v) { return v.accessibilityLabel() == "options"; });
    ASSERT_TRUE(button);
    const ui::Rect shownButton = button->convertRectToView(button->bounds(), nullptr);
    EXPECT_EQ(popover->anchorRect(), shownButton);
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionDown);
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 500));
    const ui::View* box = driver.findByAccessibilityLabel("popover");
    ASSERT_TRUE(box);
    const ui::Rect shownBox = box->convertRectToView(box->bounds(), nullptr);
    EXPECT_EQ(shownBox.maxY(), shownButton.minY()) << "the arrow's tip touches the button";
    EXPECT_GE(shownButton.midX(), shownBox.minX());
    EXPECT_LE(shownButton.midX(), shownBox.maxX());
    screenshot("opened");

    options.openChoiceForOptionKey(OptionsViewControllerHiddenFiltersKey);
    settle();
    auto* navigation = dynamic_cast<ui::NavigationController*>(popover->contentViewController().get());
    ASSERT_TRUE(navigation);
    ASSERT_NE(navigation->topViewController(), &options);
    EXPECT_EQ(popover->popoverContentSize(), navigation->topViewController()->view()->frame().size);
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 475)) << "the hidden-effects list's least height";
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 500));
}

// Coming back from a sub-page reloads the table: every switch row must show
// its own switch still, in its row, and a tap on it must turn it.
TEST_F(OptionsPopoverTest, TheSwitchesStayAndAnswerAfterEachSubPageAndBack)
{
    auto c = showMainScreen();
    OptionsViewController& options = openOptions(*c);
    const std::pair<const char*, std::string_view> switches[] = {
        {"Amazing Facts", OptionsViewControllerAmazingFactsKey},
        {"Square Crop", OptionsViewControllerShowSqareCropKey},
        {"Brush Outline", OptionsViewControllerShowBrushOutlineKey},
        {"Drawing Preview", OptionsViewControllerShowDrawingPreviewKey},
        {"Location Info", OptionsViewControllerSaveImageLocationKey},
    };
    for (const char* subPage : {"Preview Quality", "Hidden Effects", "Preview Quality"}) {
        SCOPED_TRACE(subPage);
        ASSERT_TRUE(tapShown(subPage));
        ASSERT_TRUE(tapShown("Back"));
        layOut();
        screenshot(std::string("after-") + subPage);
        for (const auto& [title, key] : switches) {
            SCOPED_TRACE(title);
            ui::TableViewCell* row = nullptr;
            for (const auto& cell : options.optionsTableView()->visibleCells())
                if (cell->textLabel() && cell->textLabel()->text() == title)
                    row = cell.get();
            ASSERT_TRUE(row);
            auto* control = dynamic_cast<ui::Switch*>(row->accessoryView());
            ASSERT_TRUE(control);
            EXPECT_EQ(control->superview(), row);
            EXPECT_TRUE(ui::HeadlessDriver::isVisible(*control));
            EXPECT_TRUE(row->bounds().contains(control->frame()));
            const bool was = options.isSwitchOn(key);
            driver.tap(driver.centerOf(*control));
            settle();
            EXPECT_NE(options.isSwitchOn(key), was) << "the tap turns this row's switch";
        }
    }
}

TEST_F(OptionsPopoverTest, DoneReloadsTheOptionsAndCancelDoesNot)
{
    auto c = showMainScreen();
    const int shown = c->resolution();
    defaults().setInteger(shown - 1, OptionsViewControllerResolutionKey);

    openOptions(*c).on_cancel_touched();
    settle();
    EXPECT_FALSE(c->photoPickerPopover());
    EXPECT_FALSE(c->options_view_controller());
    EXPECT_EQ(c->resolution(), shown) << "Cancel reloads nothing";

    openOptions(*c).on_done_touched();
    settle();
    EXPECT_FALSE(c->photoPickerPopover());
    EXPECT_FALSE(c->options_view_controller());
    EXPECT_EQ(c->resolution(), shown - 1);
}

TEST_F(OptionsPopoverTest, DoneRendersAnOpenEffectPreviewAgain)
{
    auto c = screenWithPhoto();
    c->on_selected_pp(c->get_pp_with_name(kInvertEffect));
    ASSERT_TRUE(waitForPreview(*c));

    countRenders();
    openOptions(*c).on_cancel_touched();
    settle();
    EXPECT_EQ(renders, 0) << "Cancel renders nothing";

    openOptions(*c).on_done_touched();
    ASSERT_TRUE(waitFor([&] { return renders > 0 && c->filter_preview_vc()->havePreview(); }));
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
    EXPECT_EQ(c->selected_pp(), c->get_pp_with_name(kInvertEffect));
}

TEST_F(OptionsPopoverTest, DoneRendersAnOpenPresetPreviewAgain)
{
    auto c = screenWithPhoto();
    auto preset = makePreset("Look", {{std::string(kInvertEffect)}});
    c->on_selected_preset(preset);
    ASSERT_TRUE(waitForPreview(*c));

    countRenders();
    openOptions(*c).on_done_touched();
    ASSERT_TRUE(waitFor([&] { return renders > 0 && c->filter_preview_vc()->havePreview(); }));
    EXPECT_TRUE(c->filter_preview_vc()->isPresetPreview());
    EXPECT_EQ(c->selected_preset(), preset);
}

// Unchecking two of five hidden effects: the row counts three, and after Done
// the browser's open list shows the two again without being asked to.
TEST_F(OptionsPopoverTest, UnhiddenEffectsReturnToTheBrowsersOpenListAfterDone)
{
    auto& store = SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager();
    auto c = showMainScreen();
    c->spp_vc()->setSelectedTabIndex(SelectPostProcessVC::kAllEffectsTab);
    auto* allEffects = dynamic_cast<PostProcessesListVC*>(c->spp_vc()->visibleList());
    ASSERT_TRUE(allEffects);
    auto listed = [&](const std::string& name) {
        const auto& shown = allEffects->filters();
        return std::any_of(shown.begin(), shown.end(), [&](const auto& effect) { return effect->get_name() == name; });
    };
    ASSERT_GE(allEffects->filters().size(), 5u);
    std::vector<std::string> hidden;
    for (size_t i = 0; i < 5; ++i)
        hidden.push_back(allEffects->filters()[i]->get_name());
    for (const std::string& name : hidden)
        store.setHidden(true, name);
    allEffects->reloadData();
    ASSERT_FALSE(listed(hidden[0]));
    auto category = [&](const std::string& name) {
        const auto effect = c->get_pp_with_name(name);
        const auto inCategory = c->get_filters_for_category(effect->get_categorie());
        return std::find(inCategory.begin(), inCategory.end(), effect) != inCategory.end();
    };

    // Through taps: the screens in the popover must take them.
    OptionsViewController& options = openOptions(*c);
    ASSERT_TRUE(tapShown("Hidden Effects"));
    const std::vector<std::string> shownAgain = {options.hiddenFilters()[1], options.hiddenFilters()[3]};
    for (const std::string& name : shownAgain)
        ASSERT_TRUE(tapShown(name));
    ASSERT_TRUE(tapShown("Back"));
    layOut();
    const auto row = OptionsViewController::indexPathForOptionKey(OptionsViewControllerHiddenFiltersKey);
    EXPECT_EQ(options.optionsTableView()->cellForRowAtIndexPath(*row)->detailTextLabel()->text(), "3");
    for (const std::string& name : hidden)
        EXPECT_FALSE(listed(name)) << name << " shown before Done";

    ASSERT_TRUE(tapShown("Done"));
    for (const std::string& name : hidden) {
        const bool again = std::find(shownAgain.begin(), shownAgain.end(), name) != shownAgain.end();
        EXPECT_EQ(listed(name), again) << name;
        EXPECT_EQ(category(name), again) << name;
    }
}

// The reset through the screen's sheet, on the real main screen: favourites
// and saved parameters go, and the categories fall back to their names' order.
TEST_F(OptionsPopoverTest, ResetClearsFavouritesParametersAndTheCustomCategoryOrder)
{
    auto c = showMainScreen();
    auto invert = c->get_pp_with_name(kInvertEffect);
    invert->set_fav(true);
    c->save_favorite(invert.get());
    ASSERT_EQ(c->get_num_fav_filters(), 1u);
    const auto all = c->get_pp_only_favorites(false);
    const auto withParameter =
        std::find_if(all.begin(), all.end(), [](const auto& effect) { return effect->param_1(); });
    ASSERT_NE(withParameter, all.end()) << "an effect with a parameter to tune";
    const auto tuned = *withParameter;
    PostProcessParameter& param = *tuned->param_1();
    param.setValue(param.default_value() == param.max_value() ? param.min_value() : param.max_value());
    tuned->saveParametrs();

    const std::vector<std::string> byName = c->get_categories_names();
    ASSERT_GE(byName.size(), 2u);
    EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end(), [](const std::string& a, const std::string& b) {
        return fnd::localizedCaseInsensitiveCompare(a, b) < 0;
    }));
    const std::vector<std::string> custom(byName.rbegin(), byName.rend());
    fnd::Value::Array stored;
    for (const std::string& name : custom)
        stored.push_back(fnd::Value(name));
    defaults().setObject(fnd::Value(stored), kSortedCategoriesCustomKey);
    EXPECT_EQ(categoriesOfANewBrowser(*c), custom) << "the user's order while it is stored";

    OptionsViewController& options = openOptions(*c);
    ASSERT_TRUE(tapShown("Reset All Settings"));
    ASSERT_TRUE(driver.pressAlertButton("Reset All Settings"));
    settle();
    EXPECT_EQ(c->options_view_controller().get(), &options) << "the screen stays open";
    EXPECT_EQ(c->get_num_fav_filters(), 0u);
    EXPECT_FALSE(defaults().boolForKey(invert->favoriteKey()));
    EXPECT_EQ(param.value(), param.default_value());
    EXPECT_TRUE(defaults().objectForKey(tuned->parameterKey(1)).isNull());
    EXPECT_TRUE(defaults().objectForKey(kSortedCategoriesCustomKey).isNull());

    options.on_cancel_touched();
    settle();
    EXPECT_EQ(categoriesOfANewBrowser(*c), byName);
}

}  // namespace
