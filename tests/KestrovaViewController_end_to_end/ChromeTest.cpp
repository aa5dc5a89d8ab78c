// The screen's chrome: the waiting view, the fit rectangle, the activity
// indicator, the tools popover, the browsers and the animation dispatcher.

#include "MainScreenTest.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "PostProcess/PostProcess.h"

#include "support/ScopedFileHooks.h"

namespace {

using kestrova_test::MainScreenTest;

class ChromeTest : public MainScreenTest {};

TEST_F(ChromeTest, TheWaitingViewBlocksOrLeavesTheToolbarsAndInteractionReturnsATenthLater)
{
    auto controller = showMainScreen();
    loadPhoto(*controller);
    ui::View* root = controller->view().get();

    controller->showWaitingWithBlockControls(true);
    EXPECT_EQ(controller->waiting_view_()->superview(), root);
    EXPECT_FALSE(root->isUserInteractionEnabled());
    controller->hideWaiting();
    EXPECT_FALSE(controller->waiting_view_()->superview());
    driver.advance(0.09);
    EXPECT_FALSE(root->isUserInteractionEnabled());
    driver.advance(0.01);
    EXPECT_TRUE(root->isUserInteractionEnabled());

    // Over the picture only: the toolbar's buttons still answer.
    controller->showWaitingWithBlockControls(false);
    EXPECT_EQ(controller->waiting_view_()->superview(), controller->v_result().get());
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("tools")));
    EXPECT_EQ(controller->m_customToolsPickerPopover()->superview(), root);
}

TEST_F(ChromeTest, HidingTheToolbarsEnlargesTheFitRectangle)
{
    // Beside the docked browser (x 704) the width is what the panel leaves.
    auto controller = showMainScreen();
    EXPECT_EQ(controller->iv()->fit_rect(), ui::Rect(5, 71, 694, 684));
    controller->hide_show_toolbars();
    EXPECT_EQ(controller->iv()->fit_rect(), ui::Rect(5, 5, 694, 758));
    controller->hide_show_toolbars();
    EXPECT_EQ(controller->iv()->fit_rect(), ui::Rect(5, 71, 694, 684));
    // Without it the photo takes the window's whole width.
    controller->hideSelectPPViewControllerAnimated(false);
    controller->validateFitRect();
    EXPECT_EQ(controller->iv()->fit_rect(), ui::Rect(5, 71, 1014, 684));
}

TEST_F(ChromeTest, TheActivityIndicatorComesAndGoesByItsTags)
{
    auto controller = showMainScreen();
    controller->showActivityIndicator();
    ui::View* plate = controller->view()->viewWithTag(201);
    ASSERT_TRUE(plate);
    EXPECT_EQ(plate->frame(), ui::Rect(115, 195, 90, 90));
    EXPECT_FLOAT_EQ(plate->alpha(), 0.7f);
    ASSERT_TRUE(controller->view()->viewWithTag(200));
    EXPECT_EQ(controller->view()->viewWithTag(200)->frame(), ui::Rect(145, 225, 30, 30));
    controller->hideActivityIndicator();
    EXPECT_FALSE(controller->view()->viewWithTag(200));
    EXPECT_FALSE(controller->view()->viewWithTag(201));
}

TEST_F(ChromeTest, TheToolsPopoverSwitchesTheToolAndGoesAfterItsFade)
{
    struct Case {
        const char* button;
        int tool;
    } cases[] = {{"crop", 2}, {"rotate", 1}, {"adjust", 6}};
    auto controller = showMainScreen();
    loadPhoto(*controller);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        controller->showTools();
        settle();
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(c.button)));
        EXPECT_EQ(controller->tool(), c.tool);
        EXPECT_TRUE(controller->m_customToolsPickerPopover()->superview()) << "still fading";
        driver.advance(0.5);
        EXPECT_FALSE(controller->m_customToolsPickerPopover()->superview());
    }
}

TEST_F(ChromeTest, UnknownAnimationNamesChangeNothing)
{
    auto controller = showMainScreen();
    controller->showTools();
    settle();
    controller->animationDidStop("SomeoneElsesAnimation", true, controller->view().get());
    EXPECT_TRUE(controller->m_customToolsPickerPopover()->superview());
    EXPECT_TRUE(controller->view()->superview());
}

TEST_F(ChromeTest, TheButtonsBrowserClosesAloneAndRemembersItsTabAndRow)
{
    auto controller = showMainScreen();
    const auto sidePanel = controller->spp_vc();
    ASSERT_TRUE(sidePanel);
    ASSERT_EQ(sidePanel->view()->superview(), controller->view().get());
    EXPECT_EQ(sidePanel->view()->frame().maxX(), 1024);

    controller->on_btn_select_pp();
    settle();
    ASSERT_TRUE(controller->select_pp_button_vc());
    EXPECT_NE(controller->select_pp_button_vc(), sidePanel);
    controller->select_pp_button_vc()->selectAllEffects();
    controller->on_btn_select_pp_cancel();
    settle();
    EXPECT_FALSE(controller->select_pp_button_vc());
    EXPECT_EQ(defaults().integerForKey(kSelectedTabKey), SelectPostProcessVC::kAllEffectsTab);
    EXPECT_TRUE(controller->select_pp_vis_path(SelectPostProcessVC::kAllEffectsTab));
    // The side panel's browser is the same one, on screen, and still answers.
    EXPECT_EQ(controller->spp_vc(), sidePanel);
    EXPECT_EQ(sidePanel->view()->superview(), controller->view().get());
    EXPECT_EQ(sidePanel->kestrova_vc().get(), static_cast<SelectPostProcessVCOwner*>(controller.get()));
    EXPECT_TRUE(sidePanel->visibleList());

    // Without an open button's browser the close does nothing.
    controller->on_btn_select_pp_cancel();
    EXPECT_EQ(controller->spp_vc(), sidePanel);
}

TEST_F(ChromeTest, ThePresetLoadScreenStaysOverTheMainViewUntilItsCancel)
{
    auto controller = showMainScreen();
    controller->showPresetsLoadViewController();
    const auto loadScreen = controller->presetsLoadViewController();
    ASSERT_TRUE(loadScreen);
    EXPECT_EQ(loadScreen->view()->superview(), controller->view().get());
    // It finds the catalogue's effects through the main screen.
    EXPECT_TRUE(static_cast<PresetsLoadViewControllerDelegate&>(*controller).get_pp_with_name("Invert Image"));

    loadScreen->btnCancelTouch();
    EXPECT_FALSE(controller->presetsLoadViewController());
    EXPECT_EQ(loadScreen->view()->superview(), nullptr);
}

TEST_F(ChromeTest, OnFavoritesOneFavouriteForgetsTheRowAndTwoRememberIt)
{
    for (size_t favourites : {size_t(1), size_t(2)}) {
        SCOPED_TRACE(favourites);
        SetUp();
        {
            auto catalogue = PostProcessCatalogue::build(nullptr);
            ASSERT_TRUE(catalogue);
            for (size_t k = 0; k < favourites; ++k)
                defaults().setBool(true, (*catalogue)[k]->favoriteKey());
        }
        auto controller = showMainScreen();
        ASSERT_EQ(controller->get_num_fav_filters(), favourites);
        controller->on_btn_select_pp();
        settle();
        controller->select_pp_button_vc()->selectFavorits();
        settle();
        controller->on_btn_select_pp_cancel();
        settle();
        EXPECT_EQ(defaults().integerForKey(kSelectedTabKey), SelectPostProcessVC::kFavoritesTab);
        EXPECT_EQ(controller->select_pp_vis_path(SelectPostProcessVC::kFavoritesTab).has_value(), favourites >= 2);
        TearDown();
    }
}

TEST_F(ChromeTest, AMaskIsPresentOnlyWithItsPictureAndItsFileGoesFirst)
{
    const std::string folder = fnd::Paths::deletingLastPathComponent(maskFilePath(MaskFile::CurrentMask));
    ASSERT_TRUE(fnd::FileManager::createDirectory(folder).ok());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMask), std::string("mask")).ok());
    EXPECT_FALSE(KestrovaViewController::isDrawingMaskPresent()) << "a mask without its picture is no mask";
    const gfx::ImageRef picture = kestrova_test::photo(8, 8);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMaskImage),
                                                      *picture->jpegRepresentation(0.9f))
                    .ok());
    EXPECT_TRUE(KestrovaViewController::isDrawingMaskPresent());

    auto controller = showMainScreen();
    defaults().setBool(true, "k_Mask_Enabled_Key");
    std::vector<std::string> removed;
    {
        testing_support::ScopedRemoveItemHook record([&](const std::string& path) {
            removed.push_back(fnd::Paths::lastPathComponent(path));
            return 0;
        });
        controller->_removeDrawingMask();
    }
    ASSERT_GE(removed.size(), 2u);
    EXPECT_EQ(removed[0], "current.msk");
    EXPECT_EQ(removed[1], "current.msk.x");
    EXPECT_FALSE(KestrovaViewController::isDrawingMaskPresent());
    EXPECT_FALSE(defaults().boolForKey("k_Mask_Enabled_Key"));
}

}  // namespace
