// The options popover of the main screen: where it opens, how it follows the
// screen its navigation shows, and what its Done and Cancel renew.

#include "PresetScreenTest.h"

#include "OptionsViewController/OptionsViewController.h"

#include "Select-PP-Categories-Presets/PostProcessesCategoriesListVC.h"
#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace {

using kestrova_test::makePreset;
using kestrova_test::PresetScreenTest;

constexpr std::string_view kInvertEffect = "Invert Image";

class OptionsPopoverTest : public PresetScreenTest {
protected:
    // A popover left open would outlive the case: later ones count them.
    void TearDown() override
    {
        settle();
        for (const auto& popover : ui::PopoverController::visiblePopovers())
            popover->dismissPopoverAnimated(false);
        PresetScreenTest::TearDown();
    }
    OptionsViewController& openOptions(KestrovaViewController& c)
    {
        c.show_options();
        settle();
        return *c.options_view_controller();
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
    OptionsViewController& options = openOptions(*c);
    auto popover = c->photoPickerPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->anchorRect(), ui::Rect(548, 0, 80, 55));
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionUp);
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 500));

    options.openChoiceForOptionKey(OptionsViewControllerHiddenFiltersKey);
    settle();
    auto* navigation = dynamic_cast<ui::NavigationController*>(popover->contentViewController().get());
    ASSERT_TRUE(navigation);
    ASSERT_NE(navigation->topViewController(), &options);
    EXPECT_EQ(popover->popoverContentSize(), navigation->topViewController()->view()->frame().size);
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 500));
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

TEST_F(OptionsPopoverTest, UnhiddenEffectsReturnToTheirCategoryAfterDone)
{
    auto& store = SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager();
    store.resetToDefaults();
    auto c = showMainScreen();
    auto invert = c->get_pp_with_name(kInvertEffect);
    ASSERT_TRUE(invert);
    const std::string category = invert->get_categorie();
    auto listed = [&] {
        const auto effects = c->get_filters_for_category(category);
        return std::find(effects.begin(), effects.end(), invert) != effects.end();
    };
    store.setHidden(true, invert->get_name());
    ASSERT_FALSE(listed());

    OptionsViewController& options = openOptions(*c);
    const auto& hidden = options.hiddenFilters();
    const auto at = std::find(hidden.begin(), hidden.end(), invert->get_name());
    ASSERT_NE(at, hidden.end());
    options.indexesOfFiltersWhichNeedSetVisible().insert(size_t(at - hidden.begin()));
    options.on_done_touched();
    settle();
    EXPECT_TRUE(listed());
    store.resetToDefaults();
}

TEST_F(OptionsPopoverTest, ResetClearsFavouritesParametersAndTheCustomCategoryOrder)
{
    auto c = showMainScreen();
    auto invert = c->get_pp_with_name(kInvertEffect);
    invert->set_fav(true);
    c->save_favorite(invert.get());
    ASSERT_EQ(c->get_num_fav_filters(), 1u);
    defaults().setObject(fnd::Value::Array{fnd::Value("zeta"), fnd::Value("Alpha")}, kSortedCategoriesCustomKey);

    OptionsViewController& options = openOptions(*c);
    options.actionSheetClickedButtonAtIndex(*ui::ActionSheet::create("", {}, "Cancel", "Reset All Settings"), 0);
    EXPECT_EQ(c->get_num_fav_filters(), 0u);
    EXPECT_FALSE(defaults().boolForKey(invert->favoriteKey()));
    EXPECT_TRUE(defaults().objectForKey(kSortedCategoriesCustomKey).isNull());
    EXPECT_EQ(c->options_view_controller().get(), &options) << "the screen stays open";
}

}  // namespace
