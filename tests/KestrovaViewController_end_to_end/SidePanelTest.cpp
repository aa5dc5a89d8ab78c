// The docked effect browser beside the photo: the photo fitted into what the
// panel leaves, a toolbar whose every item can be read, and the panel's
// Cancel sliding it out (the toolbar's browser button brings it back).

#include "MainScreenTest.h"

#include "CropView/CropView.h"
#include "ImageEditorViewController/SuperFilterPreviewVC.h"

#include "graphics/Text.h"
#include "uikit/Button.h"
#include "uikit/Label.h"

#include <algorithm>
#include <cstdlib>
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
    // Closes the docked browser by its own Cancel, as a user does.
    void closePanel(KestrovaViewController& c)
    {
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Presets")));
        settle();
        ASSERT_TRUE(tapTitled("Cancel"));
        settle();
        ASSERT_FALSE(c.isSidePanelShown());
    }
    // Where the photo may lie: left of the panel while it is docked, else
    // the window's width; below the top toolbar, above the bottom panel.
    static ui::Rect photoArea(KestrovaViewController& c)
    {
        const ui::Rect window = c.view()->bounds();
        const ui::Float right = c.isSidePanelShown() ? panelFrame(c).minX() : window.maxX();
        const ui::Float top = c.root_toolbar_up()->frame().maxY();
        const ui::Float bottom = c.root_toolbar_down() ? c.root_toolbar_down()->frame().minY() : window.maxY();
        return ui::Rect(0, top, right, bottom - top);
    }
    static bool inside(const ui::Rect& inner, const ui::Rect& outer)
    {
        return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
            inner.maxY() <= outer.maxY();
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
    // The photo takes the window's whole width.
    EXPECT_EQ(controller->iv()->fit_rect(), ui::Rect(5, 71, 1014, 684));
    EXPECT_GT(shownPicture(*controller).maxX(), docked.minX());
    screenshot("hidden");

    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("effects panel")));
    settle();
    EXPECT_TRUE(controller->isSidePanelShown());
    EXPECT_EQ(panelFrame(*controller), docked);
    EXPECT_LE(shownPicture(*controller).maxX(), docked.minX());
}

// Without the panel the strip it stood on is the photo's and the
// toolbar's: the photo reaches across it and the bar runs on over it, where
// the window's bare background showed before.
TEST_F(SidePanelTest, WithThePanelClosedThePhotoAndTheToolbarFillTheStrip)
{
    auto c = showMainScreenWithPhoto(2000, 600);
    closePanel(*c);
    screenshot("closed");
    const ui::Rect picture = shownPicture(*c);
    EXPECT_GT(picture.maxX(), 1000) << "the photo takes the whole width";
    // The bar lets the background beneath show a little: near, not equal.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 6)
                return false;
        return true;
    };
    const ui::Float photoY = picture.midY(), barY = 60;
    // The right half of the photo is one blue; the bar's foot has no button.
    const uint32_t photoBlue = driver.pixelAt({600, photoY});
    const uint32_t bar = driver.pixelAt({720, barY});
    for (ui::Float x : {770, 850, 950, 1015}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(driver.pixelAt({x, photoY}), photoBlue);
        const uint32_t barHere = driver.pixelAt({x, barY});
        EXPECT_TRUE(near(barHere, bar)) << std::hex << barHere << " beside the bar's " << bar;
    }
}

// Each tool opened by its button lies over the photo's area with the panel
// docked and without it: the adjust panel below the photo at once, the crop
// frame on the photo's area, and a zoomed photo under the crop frame drawn
// to the window's edge without a seam.
TEST_F(SidePanelTest, EveryToolLiesOverThePhotoAreaWithAndWithoutThePanel)
{
    for (bool docked : {true, false}) {
        SCOPED_TRACE(docked ? "docked" : "closed");
        {
            SetUp();
            auto c = showMainScreenWithPhoto(1600, 1000);
            // An effect tried and cancelled first: the screen stays in the
            // preview mode, which the adjust tool leaves.
            ASSERT_NO_FATAL_FAILURE(previewFirstEffect(*c));
            ASSERT_TRUE(driver.pressKey(ui::KeyPress{"Escape"}));
            settle();
            ASSERT_FALSE(c->filter_preview_vc());
            if (!docked)
                closePanel(*c);
            ASSERT_TRUE(tapTitled("Tools"));
            ASSERT_TRUE(tapTitled("Adjust"));
            settle();
            ASSERT_TRUE(c->superFilterVC());
            EXPECT_TRUE(inside(shownPicture(*c), photoArea(*c))) << "the photo under the adjust panel";
            screenshot(docked ? "adjust docked" : "adjust closed");
            TearDown();
        }
        SetUp();
        auto c = showMainScreenWithPhoto(1600, 1000);
        if (!docked)
            closePanel(*c);
        ASSERT_TRUE(tapTitled("Tools"));
        ASSERT_TRUE(tapTitled("Crop"));
        settle();
        ASSERT_TRUE(c->crop_view());
        const CropView& crop = *c->crop_view();
        const ui::Rect frame = crop.convertRectToView(crop.crop_rect(), c->view().get());
        EXPECT_TRUE(inside(frame, photoArea(*c))) << "the crop frame";
        EXPECT_TRUE(inside(shownPicture(*c), photoArea(*c))) << "the photo under the crop panel";
        const ui::Rect area = photoArea(*c);
        for (int notch = 0; notch < 6; ++notch)
            driver.turnWheel({frame.midX(), frame.midY()}, 0, 1);
        settle();
        screenshot(docked ? "crop docked" : "crop closed");
        // The darkened photo around the frame: one colour from the frame's
        // right edge to the area's, whatever lay there before.
        const ui::Float y = frame.midY();
        const uint32_t nearFrame = driver.pixelAt({frame.maxX() + 10, y});
        for (ui::Float x = frame.maxX() + 10; x < area.maxX() - 2; x += 17)
            EXPECT_EQ(driver.pixelAt({x, y}), nearFrame) << "at x " << x;
        TearDown();
    }
}

// The original photo's Close stands on its own plate: the dimmed screen
// beneath (the panel's Cancel lies there) does not show through it.
TEST_F(SidePanelTest, TheOriginalPhotosCloseShowsNothingOfWhatLiesBeneath)
{
    auto c = showMainScreenWithPhoto(1600, 1000);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("All Effects")));
    settle();
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Show original")));
    settle();
    ui::View* close = driver.findByAccessibilityLabel("Close original");
    ASSERT_TRUE(close);
    const ui::Rect shown = close->convertRectToView(close->bounds(), nullptr);
    ui::View* cancel = buttonIn(*c->spp_vc()->view(), "Cancel");
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(shown.intersects(cancel->convertRectToView(cancel->bounds(), nullptr))) << "the case this is about";
    auto pixelsUnderClose = [&] {
        std::vector<uint32_t> pixels;
        for (ui::Float y = shown.minY() + 1; y < shown.maxY() - 1; y += 2)
            for (ui::Float x = shown.minX() + 1; x < shown.maxX() - 1; x += 2)
                pixels.push_back(driver.pixelAt({x, y}));
        return pixels;
    };
    screenshot("original");
    const std::vector<uint32_t> withCancel = pixelsUnderClose();
    cancel->setHidden(true);
    EXPECT_EQ(pixelsUnderClose(), withCancel) << "the Cancel beneath shows through Close";
    cancel->setHidden(false);
}

// The presets "+" sheet and the code's form open whole beside the docked
// panel, centred in what it leaves.
TEST_F(SidePanelTest, ThePresetsSheetAndTheCodesFormStandWholeBesideThePanel)
{
    auto c = showMainScreenWithPhoto(1600, 1000);
    const ui::Rect panel = panelFrame(*c);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Presets")));
    settle();
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Add preset")));
    settle();
    const ui::View& sheet = *c->presetsActionSheetView();
    ASSERT_EQ(sheet.alpha(), 1);
    screenshot("sheet");
    EXPECT_LE(sheet.frame().maxX(), panel.minX());
    EXPECT_EQ(sheet.frame().midX(), panel.minX() / 2);

    ASSERT_TRUE(tapTitled("Load Preset by Code"));
    settle();
    ui::View* form = driver.findByAccessibilityLabel("preset code panel");
    ASSERT_TRUE(form);
    const ui::Rect formShown = form->convertRectToView(form->bounds(), c->view().get());
    screenshot("form");
    EXPECT_LE(formShown.maxX(), panel.minX());
    EXPECT_EQ(formShown.midX(), panel.minX() / 2);
}

TEST_F(SidePanelTest, AFinishedApplysCloseLeavesThePanelDocked)
{
    auto controller = showMainScreenWithPhoto(400, 300);
    controller->on_btn_select_pp_cancel();
    settle();
    EXPECT_TRUE(controller->isSidePanelShown());
}

}  // namespace
