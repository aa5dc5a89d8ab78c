#include "BrowserTestSupport.h"

#include "Select-PP-Categories-Presets/PostProcessesListVC.h"
#include "Select-PP-Categories-Presets/PresetsListVC.h"

#include "foundation/RunLoop.h"

namespace {

using browser_test::BrowserTest;

using Tab = SelectPostProcessVC::Tab;

bool showsImage(const ui::Button& button, const char* name, unsigned state = ui::ControlStateNormal)
{
    const gfx::ImageRef shown = button.imageForState(state);
    const gfx::ImageRef expected = gfx::Image::named(name);
    return shown && expected &&
        shown->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst) ==
        expected->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
}

TEST_F(BrowserTest, EditingSkipsAllEffectsAndComesBackOnFavorites)
{
    openBrowser(Tab::kFavoritesTab);
    browser->editClick();
    auto* favorites = visible<PostProcessesListVC>();
    ASSERT_TRUE(favorites);
    EXPECT_TRUE(favorites->table_view()->isEditing());
    EXPECT_TRUE(showsImage(*browser->editButton(), "edit_on.png"));
    EXPECT_TRUE(showsImage(*browser->editButton(), "edit_off.png", ui::ControlStateSelected));

    browser->selectAllEffects();
    auto* all = visible<PostProcessesListVC>();
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->table_view()->isEditing());
    EXPECT_TRUE(browser->editButton()->isHidden());
    EXPECT_TRUE(browser->addPresetButton()->isHidden());
    EXPECT_TRUE(browser->isEditing());

    browser->selectFavorits();
    EXPECT_TRUE(visible<PostProcessesListVC>()->table_view()->isEditing());
    EXPECT_FALSE(browser->editButton()->isHidden());

    browser->selectPresets();
    EXPECT_FALSE(browser->addPresetButton()->isHidden());
    EXPECT_TRUE(visible<PresetsListVC>()->table_view()->isEditing());

    browser->editClick();
    EXPECT_FALSE(visible<PresetsListVC>()->table_view()->isEditing());
    EXPECT_TRUE(showsImage(*browser->editButton(), "edit_off.png"));
    EXPECT_TRUE(showsImage(*browser->editButton(), "edit_on.png", ui::ControlStateSelected));
}

TEST_F(BrowserTest, TabButtonsLightTheSelectedTabAndItsBackgroundFollows)
{
    openBrowser(Tab::kCategoriesTab);
    browser->selectPresets();
    EXPECT_EQ(browser->getSelectedTabIndex(), int(Tab::kPresetsTab));
    EXPECT_TRUE(showsImage(*browser->tabButton(Tab::kPresetsTab), "presets_on.png"));
    EXPECT_TRUE(showsImage(*browser->tabButton(Tab::kCategoriesTab), "categories_off.png"));
    EXPECT_EQ(browser->selectedButtonBackground()->frame().minX(),
              browser->tabButton(Tab::kPresetsTab)->frame().minX());

    EXPECT_TRUE(driver.tap(browser->tabButton(Tab::kFavoritesTab)));
    EXPECT_EQ(browser->getSelectedTabIndex(), int(Tab::kFavoritesTab));
}

TEST_F(BrowserTest, ARememberedTabOutsideTheFourSelectsAllEffects)
{
    for (int damaged : {7, -1, 4}) {
        SCOPED_TRACE(damaged);
        openBrowser(damaged);
        EXPECT_EQ(browser->getSelectedTabIndex(), int(Tab::kAllEffectsTab));
        ASSERT_TRUE(visible<PostProcessesListVC>());
        EXPECT_EQ(visible<PostProcessesListVC>()->style(), PostProcessesListVC::kStyleAllEffects);
    }
}

TEST_F(BrowserTest, SelectingATabBeforeTheViewLoadsLoadsItWithTheOwner)
{
    auto fresh = std::make_shared<SelectPostProcessVC>();
    fresh->setKestrova_vc(owner);
    ASSERT_FALSE(fresh->isViewLoaded());
    fresh->setSelectedTabIndex(Tab::kAllEffectsTab);
    EXPECT_TRUE(fresh->isViewLoaded());
    auto* all = dynamic_cast<PostProcessesListVC*>(fresh->visibleList());
    ASSERT_TRUE(all);
    EXPECT_EQ(browser_test::names(all->filters()),
              (std::vector<std::string>{"Sepia", "Glow", "Invert", "Blur", "Frame", "Noise"}));
}

TEST_F(BrowserTest, OneHighlightAcrossEffectsAndPresets)
{
    auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
    presets.addPreset(CustomPreset::initWithPPStackArray({presets_test::entryNamed("Sepia")}, "Warm"));
    openBrowser(Tab::kPresetsTab);
    auto* presetList = visible<PresetsListVC>();
    tapRow(*presetList->table_view(), 0);
    EXPECT_EQ(presetList->selected_preset(), presets.presetWithIndex(0));
    EXPECT_TRUE(presetList->table_view()->indexPathForSelectedRow());

    browser->selectAllEffects();
    auto* all = visible<PostProcessesListVC>();
    EXPECT_FALSE(all->table_view()->indexPathForSelectedRow());
    tapRow(*all->table_view(), 2);
    EXPECT_EQ(all->selected_pp()->get_name(), "Invert");

    browser->selectPresets();
    EXPECT_FALSE(presetList->selected_preset());
    EXPECT_FALSE(presetList->table_view()->indexPathForSelectedRow());

    tapRow(*presetList->table_view(), 0);
    browser->selectFavorits();
    EXPECT_FALSE(visible<PostProcessesListVC>()->selected_pp());
    browser->selectAllEffects();
    EXPECT_FALSE(all->selected_pp());
    EXPECT_FALSE(all->table_view()->indexPathForSelectedRow());
}

TEST_F(BrowserTest, ShowOriginalOpensOneOverlayOverTheOwnersViewUntilItHasClosed)
{
    owner->original = browser_test::solidImage(200, 100, 255, 255, 255);
    openBrowser(Tab::kAllEffectsTab);
    browser->showOriginalPreviewImageClick();
    auto first = browser->originalImageViewController();
    ASSERT_TRUE(first);
    browser->showOriginalPreviewImageClick();
    EXPECT_EQ(browser->originalImageViewController(), first);
    EXPECT_EQ(owner->view->subviews().size(), 1u);
    EXPECT_EQ(first->view()->superview(), owner->view.get());
    EXPECT_EQ(first->originalImage(), owner->original);

    std::weak_ptr<OriginalImageViewController> closing = first;
    first->closeOriginalImageViewClick();
    first.reset();
    driver.advance(0.1);
    EXPECT_TRUE(browser->originalImageViewController()) << "released before its fade ended";
    driver.advance(0.3);
    EXPECT_FALSE(browser->originalImageViewController());
    EXPECT_TRUE(closing.expired());
    EXPECT_TRUE(owner->view->subviews().empty());

    browser->showOriginalPreviewImageClick();
    EXPECT_TRUE(browser->originalImageViewController());
}

TEST_F(BrowserTest, ButtonsReachTheOwner)
{
    openBrowser(Tab::kPresetsTab);
    browser->addPresetClick();
    EXPECT_TRUE(showsImage(*browser->addPresetButton(), "add_preset_on.png"));
    browser->cancel();
    visible<PresetsListVC>()->addNewCell();
    EXPECT_EQ(owner->calls,
              (std::vector<std::string>{"showPresetActionSheet", "on_btn_select_pp_cancel", "createNewPreset"}));
}

}  // namespace
