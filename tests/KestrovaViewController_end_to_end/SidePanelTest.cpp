// The docked effect browser beside the photo: the photo fitted into what the
// panel leaves, a toolbar whose every item can be read, and the panel's
// Cancel sliding it out (the toolbar's browser button brings it back).

#include "MainScreenTest.h"

#include "graphics/Text.h"
#include "uikit/Button.h"
#include "uikit/Label.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using kestrova_test::MainScreenTest;

class SidePanelTest : public MainScreenTest {
protected:
    // The panel's place on the main view.
    static ui::Rect panelFrame(KestrovaViewController& c)
    {
        return c.spp_vc()->view()->convertRectToView(c.spp_vc()->view()->bounds(), c.view().get());
    }
};

TEST_F(SidePanelTest, ThePhotoLiesLeftOfThePanelWhateverItsShape)
{
    struct Case {
        int width, height;
    } cases[] = {{1600, 1000}, {2048, 600}, {800, 1200}, {300, 200}};
    for (const Case& photo : cases) {
        SCOPED_TRACE(std::to_string(photo.width) + "x" + std::to_string(photo.height));
        SetUp();
        auto controller = showMainScreenWithPhoto(photo.width, photo.height);
        ASSERT_TRUE(controller->isSidePanelShown());
        const ui::Rect panel = panelFrame(*controller);
        const ui::Rect picture = shownPicture(*controller);
        EXPECT_LE(picture.maxX(), panel.minX());
        EXPECT_GE(picture.minX(), 0);
        // A photo larger than the room is fitted, not merely shrunk: one side
        // fills the fit rectangle (a smaller one is never enlarged).
        const ui::Rect fit = controller->iv()->fit_rect();
        if (photo.width > fit.width() || photo.height > fit.height()) {
            EXPECT_TRUE(std::abs(picture.width() - fit.width()) < 1 || std::abs(picture.height() - fit.height()) < 1);
        }
        // Hidden toolbars give the picture more height, never the panel's room.
        controller->hide_show_toolbars();
        settle();
        EXPECT_LE(shownPicture(*controller).maxX(), panel.minX());
        screenshot(std::to_string(photo.width) + "x" + std::to_string(photo.height));
        TearDown();
    }
}

TEST_F(SidePanelTest, ThePanelReachesTheFootOfTheScreen)
{
    auto controller = showMainScreen();
    const ui::Rect panel = panelFrame(*controller);
    EXPECT_EQ(panel.minY(), 0);
    EXPECT_EQ(panel.maxY(), controller->view()->bounds().maxY()) << "no strip of the screen under the panel";
}

TEST_F(SidePanelTest, EveryToolbarItemIsReadableBesideThePanel)
{
    auto controller = showMainScreen();
    const ui::Rect panel = panelFrame(*controller);
    int buttons = 0;
    // Where each title is drawn (centred in its button), to see that no two nearly touch.
    std::vector<std::pair<ui::Float, ui::Float>> titles;
    for (const ui::ViewRef& item : controller->root_toolbar_up()->subviews()) {
        auto* button = dynamic_cast<ui::Button*>(item.get());
        if (!button || button->isHidden())
            continue;
        ++buttons;
        const std::string title = button->titleForState(ui::ControlStateNormal);
        SCOPED_TRACE(title);
        const ui::Rect shown = button->convertRectToView(button->bounds(), controller->view().get());
        EXPECT_LE(shown.maxX(), panel.minX()) << "under the panel";
        const ui::Size text = gfx::sizeWithFont(title, button->titleLabel()->font());
        EXPECT_LE(text.width, shown.width()) << "the title is cut";
        titles.emplace_back(shown.midX() - text.width / 2, shown.midX() + text.width / 2);
    }
    EXPECT_GE(buttons, 8);
    std::sort(titles.begin(), titles.end());
    for (size_t i = 1; i < titles.size(); ++i)
        EXPECT_GE(titles[i].first - titles[i - 1].second, 16) << "titles " << i - 1 << " and " << i << " nearly touch";
}

TEST_F(SidePanelTest, ThePanelsCancelSlidesItOutAndTheBrowserButtonBringsItBack)
{
    auto controller = showMainScreenWithPhoto(1600, 1000);
    const auto sidePanel = controller->spp_vc();
    const ui::Rect docked = panelFrame(*controller);
    sidePanel->selectPresets();
    settle();

    ASSERT_TRUE(tapTitled("Cancel"));
    settle();
    EXPECT_FALSE(controller->isSidePanelShown());
    EXPECT_GE(panelFrame(*controller).minX(), controller->view()->bounds().width()) << "off the screen";
    EXPECT_EQ(controller->spp_vc(), sidePanel) << "the same browser, kept for its return";
    EXPECT_EQ(defaults().integerForKey(kSelectedTabKey), SelectPostProcessVC::kPresetsTab);
    // The photo takes the image area's whole width again.
    EXPECT_EQ(controller->iv()->fit_rect(), ui::Rect(5, 71, 750, 684));
    EXPECT_GT(shownPicture(*controller).maxX(), docked.minX());
    screenshot("hidden");

    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("effects panel")));
    settle();
    EXPECT_TRUE(controller->isSidePanelShown());
    EXPECT_EQ(panelFrame(*controller), docked);
    EXPECT_LE(shownPicture(*controller).maxX(), docked.minX());
}

TEST_F(SidePanelTest, AFinishedApplysCloseLeavesThePanelDocked)
{
    auto controller = showMainScreenWithPhoto(400, 300);
    controller->on_btn_select_pp_cancel();
    settle();
    EXPECT_TRUE(controller->isSidePanelShown());
}

}  // namespace
